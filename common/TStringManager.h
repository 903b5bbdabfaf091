#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

// A set of the 8-bit character codes 0 to 255. A character above 255 is never a member.
class TCharSet
{
public:
  TCharSet() = default;
  TCharSet(std::initializer_list<char16_t> members)
  {
    for (char16_t c : members)
      Include(c);
  }
  // Every code from first to last, both included.
  static TCharSet Range(char16_t first, char16_t last)
  {
    TCharSet set;
    for (unsigned c = first; c <= last && c <= 255; ++c)
      set.FBits.set(c);
    return set;
  }

  void Include(char16_t c)
  {
    if (c <= 255)
      FBits.set(c);
  }
  bool Contains(char16_t c) const { return c <= 255 && FBits.test(c); }
  bool IsEmpty() const { return FBits.none(); }

  TCharSet operator+(const TCharSet& other) const
  {
    TCharSet set;
    set.FBits = FBits | other.FBits;
    return set;
  }

private:
  std::bitset<256> FBits;
};

// A character table: 256 byte values.
using TCharByteArray = std::array<std::uint8_t, 256>;
// A cipher key.
using TOpenByteArray = std::vector<std::uint8_t>;

enum TStrReplaceOption : unsigned {
  roIgnoreCase = 1u << 0,
  roWholeWords = 1u << 1,
  roReplaceOnce = 1u << 2,
  roPreserveCase = 1u << 3,
  roRemoveDelim = 1u << 4,
};
using TStrReplaceOptions = unsigned;

// Asked for each word after the first of a sentence: whether its first letter is upper-cased.
using TAskUpCaseWord = std::function<bool(const std::u16string& word)>;

// Stateless string operations on strings of 16-bit characters: blank-tolerant comparison, case
// mapping through the case tables, sentence and word capitalisation, character and substring
// replacement with options, a character set as an ordered byte table, and a keyed byte cipher
// that keeps enciphered text printable.
//
// The case tables hold, per 16-bit code, the platform's upper-case and lower-case counterpart and
// whether the character is an upper-case letter; they are built once, on first use, safely from
// any thread. Every operation is reentrant.
class TStringManager
{
public:
  std::u16string UpCase(std::u16string s) const;
  std::u16string LoCase(std::u16string s) const;
  char16_t UpCase(char16_t c) const;
  char16_t LoCase(char16_t c) const;
  void PUpCase(std::u16string& s) const;
  void PLoCase(std::u16string& s) const;
  void PUpCase(char16_t& c) const;
  void PLoCase(char16_t& c) const;

  // Equal when both strings hold the same characters above code 32 in the same order, with runs
  // of characters of code 32 or less matching each other whatever their lengths; such characters
  // at either end are ignored.
  bool IsSame(std::u16string_view s1, std::u16string_view s2, bool IgnoreCase) const;
  // Index of the first item that IsSame (case-sensitive) finds equal to s; -1 when none.
  int FindSame(std::u16string_view s, std::span<const std::u16string> aList) const;

  // s in lower case with the first letter of each sentence upper-cased; sentences end at the
  // characters of UpCaseDelims. With AskUpCaseWordFunc, each further word of a sentence (words
  // end at the characters of WordDelims) is offered to it and upper-cased when it answers true.
  std::u16string WordCase(std::u16string_view s, const TCharSet& UpCaseDelims,
                          const TCharSet& WordDelims,
                          const TAskUpCaseWord& AskUpCaseWordFunc = {}) const;

  std::u16string ReplaceChars(std::u16string s, const TCharSet& OldChars, char16_t NewChar) const;
  // Every occurrence of OldChar replaced by NewChar. The comparison is always exact:
  // IgnoreCase is accepted for the callers' sake and has no effect.
  std::u16string Replace(char16_t OldChar, char16_t NewChar, std::u16string InStr,
                         bool IgnoreCase) const;
  // A copy of InStr passed through PReplace from position 1.
  std::u16string Replace(std::u16string_view FindStr, std::u16string_view ReplaceStr,
                         std::u16string InStr, bool IgnoreCase, bool WholeWord, bool PreserveCase,
                         const TCharSet& Delims) const;

  // Replaces FindStr by ReplaceStr in InStr, in place, searching from StartPos (1-based; 0 counts
  // as 1), and returns the number of replacements. With roWholeWords (only when Delims is not
  // empty) an occurrence counts only between delimiters or the text's ends; roRemoveDelim also
  // removes the delimiter after it (or before it, at the text's end); roPreserveCase adapts the
  // replacement's case to the found text character by character; roReplaceOnce stops after the
  // first. The search goes on right after each inserted text. When nothing can be found
  // (InStr or FindStr empty, or FindStr beyond the text) StartPos becomes 0 and 0 is returned.
  int PReplace(std::u16string_view FindStr, std::u16string_view ReplaceStr, std::u16string& InStr,
               int& StartPos, TStrReplaceOptions Flags, const TCharSet& Delims) const;
  // PReplace from position 1 with the delimiters every code 1 to 126 that is not a digit, a letter
  // A to Z or a to z, or the grave accent.
  int PReplace(std::u16string_view FindStr, std::u16string_view ReplaceStr, std::u16string& InStr,
               bool IgnoreCase, bool WholeWord, bool PreserveCase) const;

  // The members of the set in ascending order from entry 0, then, with AppendExcludedChars, all
  // other codes in ascending order; remaining entries 0.
  TCharByteArray ToCharArray(const TCharSet& aCharSet, bool AppendExcludedChars) const;

  // Enciphers or deciphers aTextLen bytes of aText in place. The places 0 to 223 of EncryptTable
  // encipher into the codes 32 to 255 and the places 224 to 255 into 0 to 31. Raises
  // std::invalid_argument "Missing Key in Encrypt224" (or "... Decrypt224") when the key length
  // modulo 256 is 0, and when EncryptTable is not a permutation of the 256 byte values.
  void Encrypt224(const TOpenByteArray& Keys, std::uint8_t* aText, int aTextLen,
                  const TCharByteArray& EncryptTable) const;
  void Decrypt224(const TOpenByteArray& Keys, std::uint8_t* aText, int aTextLen,
                  const TCharByteArray& EncryptTable) const;
  // The same on a copy of s, keyed with the bytes of aKey, with ToCharArray(EncryptSet, true) as
  // the table. An empty s gives an empty result.
  std::string Encrypt224(const std::string& s, const std::string& aKey,
                         const TCharSet& EncryptSet) const;
  std::string Decrypt224(const std::string& s, const std::string& aKey,
                         const TCharSet& EncryptSet) const;
};

// The process's one string manager.
inline const TStringManager StringManager;
