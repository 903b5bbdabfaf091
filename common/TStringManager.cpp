/*
 * Changes case, compares, replaces and enciphers text. Case changes and case-blind matching share
 * one table, built on first use, that maps a 16-bit code to a single code, so changing case keeps
 * a text's length. The string Replace and the short PReplace only gather flags and start at
 * position 1; the long PReplace does the editing. Encrypt224 and Decrypt224 work on bytes in place
 * and step the same 16-bit running value, so both sides need equal keys, text length and table.
 * Their string overloads get that table from ToCharArray.
 */
#include "common/TStringManager.h"

#include <QChar>

#include <memory>
#include <stdexcept>

namespace {

// The case tables, per 16-bit code: built on first use (a function-local static, so that
// workers may be the first to ask).
struct CaseTables
{
  std::array<char16_t, 65536> Upper;
  std::array<char16_t, 65536> Lower;
  std::array<std::uint8_t, 65536> Flags;  // bit 0: upper-case letter
};

const CaseTables& Tables()
{
  // Kept on the heap: the three arrays take 65536 * 5 = 327680 bytes, much for a worker's stack.
  static const std::unique_ptr<const CaseTables> tables = [] {
    auto t = std::make_unique<CaseTables>();
    for (unsigned code = 0; code < 65536; ++code) {
      const QChar c(static_cast<char16_t>(code));
      t->Upper[code] = c.toUpper().unicode();
      t->Lower[code] = c.toLower().unicode();
      t->Flags[code] = c.isUpper() ? 1 : 0;
    }
    return std::unique_ptr<const CaseTables>(std::move(t));
  }();
  return *tables;
}

// Counts every code up to 32 as blank, so tabs, line breaks and zero too, but not the no-break
// space 160.
bool IsBlank(char16_t c)
{
  return c <= 32;
}

// The fixed odd multiplier of the cipher, the same in both directions.
constexpr std::uint32_t kCipherMultiplier = 52845;

// place[b] = the position of byte value b in the table; raises when the table is no permutation.
std::array<std::uint8_t, 256> Places(const TCharByteArray& table, const char* routine)
{
  std::array<std::uint8_t, 256> place{};
  std::bitset<256> seen;
  for (unsigned i = 0; i < 256; ++i) {
    // A repeated byte means that another one is absent, and that one would have no position to
    // encipher from.
    if (seen.test(table[i]))
      throw std::invalid_argument(std::string("EncryptTable of ") + routine +
                                  " is not a permutation of the byte values");
    seen.set(table[i]);
    place[table[i]] = static_cast<std::uint8_t>(i);
  }
  return place;
}

// Depends on the first key byte and both lengths: key byte 65, key length 3 and text length 5 give
// (65 + 3 + 5) * 256 + 5 = 18693, whose high byte is 73.
std::uint16_t StartValue(const TOpenByteArray& keys, unsigned keyLength, int textLength)
{
  const std::uint32_t length = static_cast<std::uint32_t>(textLength);
  return static_cast<std::uint16_t>((keys[0] + keyLength + length) * 256u + length);
}

// i counts from 1, so a 3-byte key is used in the order 1, 2, 0. The product is cut to 16 bits.
// The plain byte feeds in, so the running value depends on the text before it.
std::uint16_t NextValue(std::uint16_t r, const TOpenByteArray& keys, unsigned keyLength, int i,
                        std::uint8_t plain)
{
  const std::uint32_t sum =
      keys[static_cast<unsigned>(i) % keyLength] + plain + static_cast<std::uint32_t>(i) + r;
  return static_cast<std::uint16_t>(sum * kCipherMultiplier);
}

}  // namespace

char16_t TStringManager::UpCase(char16_t c) const
{
  return Tables().Upper[c];
}

char16_t TStringManager::LoCase(char16_t c) const
{
  return Tables().Lower[c];
}

std::u16string TStringManager::UpCase(std::u16string s) const
{
  PUpCase(s);
  return s;
}

std::u16string TStringManager::LoCase(std::u16string s) const
{
  PLoCase(s);
  return s;
}

void TStringManager::PUpCase(std::u16string& s) const
{
  const CaseTables& t = Tables();
  for (char16_t& c : s)
    c = t.Upper[c];
}

void TStringManager::PLoCase(std::u16string& s) const
{
  const CaseTables& t = Tables();
  for (char16_t& c : s)
    c = t.Lower[c];
}

void TStringManager::PUpCase(char16_t& c) const
{
  c = UpCase(c);
}

void TStringManager::PLoCase(char16_t& c) const
{
  c = LoCase(c);
}

// Compares without the blanks at the ends and takes an inner run of blanks as one: " a  b" equals
// "a b", but "ab" does not.
bool TStringManager::IsSame(std::u16string_view s1, std::u16string_view s2, bool IgnoreCase) const
{
  auto trim = [](std::u16string_view s) {
    while (!s.empty() && IsBlank(s.front()))
      s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
      s.remove_suffix(1);
    return s;
  };
  s1 = trim(s1);
  s2 = trim(s2);
  const CaseTables& t = Tables();
  size_t i = 0, j = 0;
  while (i < s1.size()) {
    if (!IsBlank(s1[i])) {
      if (j >= s2.size())
        return false;
      const char16_t a = IgnoreCase ? t.Upper[s1[i]] : s1[i];
      const char16_t b = IgnoreCase ? t.Upper[s2[j]] : s2[j];
      if (a != b)
        return false;
      ++i;
      ++j;
      continue;
    }
    // A run of blanks matches a run of blanks of any length.
    while (i < s1.size() && IsBlank(s1[i]))
      ++i;
    if (j >= s2.size() || !IsBlank(s2[j]))
      return false;
    while (j < s2.size() && IsBlank(s2[j]))
      ++j;
  }
  return j == s2.size();
}

// Gives the 0-based index of the first match by IsSame, case-sensitive, or -1.
int TStringManager::FindSame(std::u16string_view s, std::span<const std::u16string> aList) const
{
  for (size_t i = 0; i < aList.size(); ++i)
    if (IsSame(s, aList[i], false))
      return static_cast<int>(i);
  return -1;
}

// Lowers the whole text first, then raises sentence starts and the words that the callback
// accepts. With "." ending sentences and " " ending words, "NEW day. OLD" becomes "New day. Old"
// when there is no callback; with one, "day" is offered.
std::u16string TStringManager::WordCase(std::u16string_view s, const TCharSet& UpCaseDelims,
                                        const TCharSet& WordDelims,
                                        const TAskUpCaseWord& AskUpCaseWordFunc) const
{
  std::u16string r = LoCase(std::u16string(s));
  const size_t n = r.size();
  auto offer = [&](size_t start, size_t end) {
    if (AskUpCaseWordFunc(r.substr(start, end - start)))
      r[start] = UpCase(r[start]);
  };
  size_t i = 0;
  while (i < n) {
    // The first character after the delimiters starts a sentence.
    while (i < n && (UpCaseDelims.Contains(r[i]) || WordDelims.Contains(r[i])))
      ++i;
    if (i >= n)
      break;
    r[i] = UpCase(r[i]);
    ++i;
    if (!AskUpCaseWordFunc) {
      while (i < n && !UpCaseDelims.Contains(r[i]))
        ++i;
      continue;
    }
    // The first word of the sentence is never offered; a word is offered once its end is seen.
    bool noted = false;
    size_t wordStart = 0;
    while (i < n && !UpCaseDelims.Contains(r[i])) {
      if (!WordDelims.Contains(r[i])) {
        ++i;
        continue;
      }
      if (noted)
        offer(wordStart, i);
      noted = false;
      while (i < n && WordDelims.Contains(r[i]))
        ++i;
      if (i < n) {
        // The word's first character is taken as it is, even a delimiter.
        wordStart = i;
        noted = true;
        ++i;
      }
    }
    if (noted)
      offer(wordStart, i);
  }
  return r;
}

std::u16string TStringManager::ReplaceChars(std::u16string s, const TCharSet& OldChars,
                                            char16_t NewChar) const
{
  for (char16_t& c : s)
    if (OldChars.Contains(c))
      c = NewChar;
  return s;
}

std::u16string TStringManager::Replace(char16_t OldChar, char16_t NewChar, std::u16string InStr,
                                       bool /*IgnoreCase*/) const
{
  for (char16_t& c : InStr)
    if (c == OldChar)
      c = NewChar;
  return InStr;
}

std::u16string TStringManager::Replace(std::u16string_view FindStr, std::u16string_view ReplaceStr,
                                       std::u16string InStr, bool IgnoreCase, bool WholeWord,
                                       bool PreserveCase, const TCharSet& Delims) const
{
  TStrReplaceOptions flags = 0;
  if (IgnoreCase)
    flags |= roIgnoreCase;
  if (WholeWord)
    flags |= roWholeWords;
  if (PreserveCase)
    flags |= roPreserveCase;
  int start = 1;
  PReplace(FindStr, ReplaceStr, InStr, start, flags, Delims);
  return InStr;
}

// Replaces matches from the 1-based StartPos on and returns their number; a StartPos of 0 counts
// as 1. When either text is empty, or StartPos is negative or leaves no room for FindStr, InStr
// stays as it is and StartPos becomes 0. Inserted text is not searched again, so replacing "a" by
// "aa" ends.
int TStringManager::PReplace(std::u16string_view FindStr, std::u16string_view ReplaceStr,
                             std::u16string& InStr, int& StartPos, TStrReplaceOptions Flags,
                             const TCharSet& Delims) const
{
  const size_t n = InStr.size();
  const size_t m = FindStr.size();
  // In "abcde" a 2-character FindStr fits up to StartPos 4: 4 + 2 = 6 is not above 5 + 1.
  if (n == 0 || m == 0 || StartPos < 0 || static_cast<size_t>(StartPos) + m > n + 1) {
    StartPos = 0;
    return 0;
  }
  if (StartPos == 0)
    StartPos = 1;
  // With no delimiters given, whole-word matching is dropped.
  const bool wholeWords = (Flags & roWholeWords) && !Delims.IsEmpty();
  const bool ignoreCase = Flags & roIgnoreCase;
  const CaseTables& t = Tables();

  auto matchesAt = [&](size_t q) {
    for (size_t k = 0; k < m; ++k) {
      const char16_t a = InStr[q + k], b = FindStr[k];
      if (ignoreCase ? t.Upper[a] != t.Upper[b] : a != b)
        return false;
    }
    return true;
  };

  // The edited text is built once, left to right: out holds the text before the search position
  // as the replacements so far have made it, InStr[p..] the rest as it was.
  std::u16string out(InStr, 0, static_cast<size_t>(StartPos) - 1);
  size_t p = static_cast<size_t>(StartPos) - 1;
  int count = 0;
  while (p + m <= n) {
    size_t q = p;
    bool found = false;
    for (; q + m <= n; ++q) {
      if (!matchesAt(q))
        continue;
      if (wholeWords) {
        // The character before is the edited text's, the one after the original's.
        const bool beforeOk =
            q > p ? Delims.Contains(InStr[q - 1]) : (out.empty() || Delims.Contains(out.back()));
        const bool afterOk = q + m == n || Delims.Contains(InStr[q + m]);
        if (!beforeOk || !afterOk)
          continue;
      }
      found = true;
      break;
    }
    if (!found)
      break;
    out.append(InStr, p, q - p);
    size_t end = q + m;
    // Takes one delimiter away with the word, so that deleting "a" turns "x a y" into "x y" and "x
    // a" into "x". When nothing stands on either side, there is none to take, and pop_back would
    // meet an empty text.
    if (wholeWords && (Flags & roRemoveDelim) && !(out.empty() && end == n)) {
      if (end < n)
        ++end;  // the delimiter after the word
      else
        out.pop_back();  // the word ends the text: the delimiter before it
    }
    std::u16string replacement(ReplaceStr);
    if (Flags & roPreserveCase) {
      // Case is copied position by position, and characters beyond the found text keep their own:
      // "CAT" replaced by "doggy" gives "DOGgy".
      const size_t common = std::min(replacement.size(), m);
      for (size_t k = 0; k < common; ++k)
        replacement[k] =
            (t.Flags[InStr[q + k]] & 1) ? t.Upper[replacement[k]] : t.Lower[replacement[k]];
    }
    out += replacement;
    p = end;
    ++count;
    if (Flags & roReplaceOnce)
      break;
  }
  out.append(InStr, p, n - p);
  InStr = std::move(out);
  return count;
}

int TStringManager::PReplace(std::u16string_view FindStr, std::u16string_view ReplaceStr,
                             std::u16string& InStr, bool IgnoreCase, bool WholeWord,
                             bool PreserveCase) const
{
  // ASCII signs such as "-" end a word. Codes above 126 do not, so "caf" is no whole word in
  // "café".
  static const TCharSet delims = TCharSet::Range(1, 47) + TCharSet::Range(58, 64) +
                                 TCharSet::Range(91, 95) + TCharSet::Range(123, 126);
  TStrReplaceOptions flags = 0;
  if (IgnoreCase)
    flags |= roIgnoreCase;
  if (WholeWord)
    flags |= roWholeWords;
  if (PreserveCase)
    flags |= roPreserveCase;
  int start = 1;
  return PReplace(FindStr, ReplaceStr, InStr, start, flags, delims);
}

// Lists the set's bytes in rising order, then, if asked, the others, which makes the table a
// permutation: "A" and "B" give 65, 66, 0, 1 and so on. Otherwise the remaining places are zero.
TCharByteArray TStringManager::ToCharArray(const TCharSet& aCharSet, bool AppendExcludedChars) const
{
  TCharByteArray table{};
  size_t next = 0;
  for (unsigned c = 0; c < 256; ++c)
    if (aCharSet.Contains(static_cast<char16_t>(c)))
      table[next++] = static_cast<std::uint8_t>(c);
  if (AppendExcludedChars)
    for (unsigned c = 0; c < 256; ++c)
      if (!aCharSet.Contains(static_cast<char16_t>(c)))
        table[next++] = static_cast<std::uint8_t>(c);
  return table;
}

// Enciphers each byte by its position in the table. Positions 224 to 255 become bytes 0 to 31 and
// the others bytes 32 to 255, so the output byte alone tells Decrypt224 which rule was used.
void TStringManager::Encrypt224(const TOpenByteArray& Keys, std::uint8_t* aText, int aTextLen,
                                const TCharByteArray& EncryptTable) const
{
  if (aTextLen <= 0)
    return;
  // The length is taken modulo 256: a 300-byte key counts as 44 bytes, and one of 256 bytes raises
  // like an empty one.
  const unsigned keyLength = static_cast<unsigned>(Keys.size() % 256);
  if (keyLength == 0)
    throw std::invalid_argument("Missing Key in Encrypt224");
  const std::array<std::uint8_t, 256> place = Places(EncryptTable, "Encrypt224");
  std::uint16_t r = StartValue(Keys, keyLength, aTextLen);
  for (int i = 1; i <= aTextLen; ++i) {
    const std::uint8_t plain = aText[i - 1];
    const unsigned at = place[plain];
    unsigned out;
    if (at >= 224) {
      out = (at + 32) & 0xFF;
    } else {
      // With r = 18693, c is 73 and c & 0xE0 is 64: position 10 gives (10 ^ 73) + 64 + 32 = 163.
      // Modulo 256 the sum falls below 32 only for positions from 224 on, which do not come here.
      const unsigned c = r >> 8;
      out = ((at ^ c) + (c & 0xE0) + 32) & 0xFF;
    }
    aText[i - 1] = static_cast<std::uint8_t>(out);
    // The running value advances with the plain byte, as deciphering does.
    r = NextValue(r, Keys, keyLength, i, plain);
  }
}

// Undoes Encrypt224 for the same keys, length and table. An empty text returns before the key is
// checked.
void TStringManager::Decrypt224(const TOpenByteArray& Keys, std::uint8_t* aText, int aTextLen,
                                const TCharByteArray& EncryptTable) const
{
  if (aTextLen <= 0)
    return;
  const unsigned keyLength = static_cast<unsigned>(Keys.size() % 256);
  if (keyLength == 0)
    throw std::invalid_argument("Missing Key in Decrypt224");
  // Called only for its permutation check; deciphering reads the table directly.
  Places(EncryptTable, "Decrypt224");
  std::uint16_t r = StartValue(Keys, keyLength, aTextLen);
  for (int i = 1; i <= aTextLen; ++i) {
    const unsigned p = aText[i - 1];
    unsigned at;
    if (p < 32) {
      at = (p + 224) & 0xFF;
    } else {
      const unsigned c = r >> 8;
      // The steps of Encrypt224 backwards: 163 - 64 - 32 = 67, and 67 ^ 73 = 10.
      at = ((p - (c & 0xE0) - 32) & 0xFF) ^ c;
    }
    const std::uint8_t plain = EncryptTable[at & 0xFF];
    aText[i - 1] = plain;
    r = NextValue(r, Keys, keyLength, i, plain);
  }
}

// Works on a copy. Appending the excluded bytes completes the table whatever EncryptSet holds, and
// Decrypt224 needs the same EncryptSet to rebuild it.
std::string TStringManager::Encrypt224(const std::string& s, const std::string& aKey,
                                       const TCharSet& EncryptSet) const
{
  if (s.empty())
    return {};
  std::string result = s;
  const TOpenByteArray key(aKey.begin(), aKey.end());
  Encrypt224(key, reinterpret_cast<std::uint8_t*>(result.data()), static_cast<int>(result.size()),
             ToCharArray(EncryptSet, true));
  return result;
}

std::string TStringManager::Decrypt224(const std::string& s, const std::string& aKey,
                                       const TCharSet& EncryptSet) const
{
  if (s.empty())
    return {};
  std::string result = s;
  const TOpenByteArray key(aKey.begin(), aKey.end());
  Decrypt224(key, reinterpret_cast<std::uint8_t*>(result.data()), static_cast<int>(result.size()),
             ToCharArray(EncryptSet, true));
  return result;
}
