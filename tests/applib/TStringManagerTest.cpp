/*
 * Checks the shared StringManager object: comparing and recasing text, replacing characters and
 * strings, and the byte cipher with the table it works from. The text operations take UTF-16, the
 * cipher bytes. ToCharArray turns a character set into the 256-place table that the cipher needs,
 * and a text comes back from Decrypt224 when key and table are those given to Encrypt224. The last
 * test calls UpCase from several threads at once.
 */
#include "common/TStringManager.h"

#include <gtest/gtest.h>

#include <latch>
#include <random>
#include <stdexcept>
#include <thread>

namespace {

// Serves the failure messages only. Each code unit from 128 up becomes a question mark, so "Ä Ö"
// prints as "? ?"; the comparisons use the UTF-16 text itself.
std::string Utf8(const std::u16string& s)
{
  std::string out;
  for (char16_t c : s)
    out += c < 128 ? static_cast<char>(c) : '?';
  return out;
}

const TCharSet kBlank{u' '};

}  // namespace

TEST(TStringManager, ReplaceDeletesEveryBlankAsTheFileNameRuleAsks)
{
  struct Case
  {
    std::u16string In, Out;
  };
  // Only the blank itself goes: the tab in the fourth case stays while the blanks around it are
  // deleted.
  const Case cases[] = {{u"AB CD EF", u"ABCDEF"}, {u"  ", u""},    {u"", u""},
                        {u" A\tB ", u"A\tB"},     {u"Ä Ö", u"ÄÖ"}, {u"noblank", u"noblank"}};
  for (const Case& c : cases)
    EXPECT_EQ(StringManager.Replace(u" ", u"", c.In, false, false, false, TCharSet()), c.Out)
        << Utf8(c.In);
}

TEST(TStringManager, ExamplesOfTheOperations)
{
  const TStringManager& sm = StringManager;
  EXPECT_TRUE(sm.IsSame(u"  a   b ", u"a b", false));
  // Tab and line feed count as blanks too, and a run of them equals a single blank.
  EXPECT_TRUE(sm.IsSame(u"a\t\nb", u" a b", false));
  EXPECT_FALSE(sm.IsSame(u"a b", u"axb", false));
  // A run shrinks to one blank but not to none, so a word break still tells two texts apart.
  EXPECT_FALSE(sm.IsSame(u"ab", u"a b", false));
  EXPECT_FALSE(sm.IsSame(u"a b", u"a", false));
  EXPECT_TRUE(sm.IsSame(u"A", u"a", true));
  EXPECT_FALSE(sm.IsSame(u"A", u"a", false));
  EXPECT_TRUE(sm.IsSame(u"Äb", u"äB", true));
  EXPECT_TRUE(sm.IsSame(u"   ", u"", false));

  const std::vector<std::u16string> list{u"x", u" a  b", u"a b"};
  // The index counts from 0. Entries 1 and 2 both match, and the first of them is returned.
  EXPECT_EQ(sm.FindSame(u"a b", list), 1);
  EXPECT_EQ(sm.FindSame(u"A B", list), -1);
  EXPECT_EQ(sm.FindSame(u"a", {}), -1);

  EXPECT_EQ(sm.WordCase(u"hello world. new day", TCharSet{u'.'}, kBlank), u"Hello world. New day");
  // The predicate picks further words to capitalise: "world" has five letters and passes, "big"
  // has three and does not. "new" gets its capital from the full stop before it, and the tail of
  // "HELLO" is lowered.
  EXPECT_EQ(sm.WordCase(u"HELLO big world. new day", TCharSet{u'.'}, kBlank,
                        [](const std::u16string& word) { return word.size() > 3; }),
            u"Hello big World. New day");

  EXPECT_EQ(sm.UpCase(u"straße äöü"), u"STRAßE ÄÖÜ");  // one code unit each, length kept
  EXPECT_EQ(sm.LoCase(u"ÄÖÜ ABC"), u"äöü abc");
  EXPECT_EQ(sm.ReplaceChars(u"a-b_c", TCharSet{u'-', u'_'}, u' '), u"a b c");
  // Ā is code 256, one past the end of the range, so it stays.
  EXPECT_EQ(sm.ReplaceChars(u"aĀb", TCharSet::Range(0, 255), u'.'), u".Ā.");
  EXPECT_EQ(sm.Replace(u'a', u'o', u"aAa", true), u"oAo");
}

TEST(TStringManager, PReplaceOptions)
{
  struct Case
  {
    std::u16string In, Find, Replacement;
    TStrReplaceOptions Flags;
    TCharSet Delims;
    std::u16string Out;
    int Count;
  };
  // With roRemoveDelim one neighbouring blank goes with the word, so "a b c" without "b" keeps a
  // single blank, and without its last word keeps none at the end. roPreserveCase copies the case
  // letter by letter: "HeLLo" has capitals at letters 1, 3 and 4, which makes "WoRLd", and the
  // letters beyond the found length stay as given.
  const Case cases[] = {
      {u"cat catalog cat", u"cat", u"dog", roWholeWords, kBlank, u"dog catalog dog", 2},
      {u"cat catalog cat", u"cat", u"dog", 0, kBlank, u"dog dogalog dog", 3},
      {u"cat catalog cat", u"cat", u"dog", roReplaceOnce, kBlank, u"dog catalog cat", 1},
      {u"a b c", u"b", u"", roWholeWords | roRemoveDelim, kBlank, u"a c", 1},
      {u"a b c", u"c", u"", roWholeWords | roRemoveDelim, kBlank, u"a b", 1},
      {u"b", u"b", u"", roWholeWords | roRemoveDelim, kBlank, u"", 1},
      {u"Hello", u"hello", u"world", roIgnoreCase | roPreserveCase, kBlank, u"World", 1},
      {u"HeLLo", u"hello", u"worldwide", roIgnoreCase | roPreserveCase, kBlank, u"WoRLdwide", 1},
      {u"hello", u"HELLO", u"x", 0, kBlank, u"hello", 0},
      // Whole words without delimiters is an ordinary search.
      {u"cat catalog", u"cat", u"dog", roWholeWords, TCharSet(), u"dog dogalog", 2},
      // The search goes on after the inserted text, so a replacement holding FindStr is no loop.
      {u"aaa", u"a", u"aa", 0, kBlank, u"aaaaaa", 3},
      {u"abc", u"abcd", u"x", 0, kBlank, u"abc", 0},
  };
  for (const Case& c : cases) {
    std::u16string text = c.In;
    // PReplace writes to this variable as well as reading it, so each case needs a fresh start.
    int start = 1;
    EXPECT_EQ(StringManager.PReplace(c.Find, c.Replacement, text, start, c.Flags, c.Delims),
              c.Count)
        << Utf8(c.In) << " / " << Utf8(c.Find);
    EXPECT_EQ(text, c.Out) << Utf8(c.In) << " / " << Utf8(c.Find);
  }

  std::u16string text = u"cat cat";
  // A start of 0 searches from the beginning and comes back as 1.
  int start = 0;
  EXPECT_EQ(StringManager.PReplace(u"cat", u"dog", text, start, 0, kBlank), 2);
  EXPECT_EQ(start, 1);
  text = u"cat cat";
  // Positions count from 1, so 4 is the blank between the words and only the second "cat" is
  // found.
  start = 4;
  EXPECT_EQ(StringManager.PReplace(u"cat", u"dog", text, start, 0, kBlank), 1);
  EXPECT_EQ(text, u"cat dog");
  start = 7;  // "cat" no longer fits from there
  EXPECT_EQ(StringManager.PReplace(u"cat", u"dog", text, start, 0, kBlank), 0);
  EXPECT_EQ(start, 0);

  // The default delimiters: punctuation counts, letters, digits and the grave accent do not.
  text = u"id,id;xid id1 `id`";
  // Two of the five occurrences count: comma and semicolon bound them, while the x, the 1 and the
  // grave accents hold back the other three.
  EXPECT_EQ(StringManager.PReplace(u"id", u"ID", text, false, true, false), 2);
  EXPECT_EQ(text, u"ID,ID;xid id1 `id`");
}

TEST(TStringManager, ToCharArrayOrdersMembersThenTheRest)
{
  // The members come out in code order, not in the order the set lists them, and the remaining
  // codes follow from 0 upwards.
  const TCharByteArray withRest = StringManager.ToCharArray(TCharSet{u'b', u'a'}, true);
  EXPECT_EQ(withRest[0], 'a');
  EXPECT_EQ(withRest[1], 'b');
  EXPECT_EQ(withRest[2], 0);
  EXPECT_EQ(withRest[3], 1);
  // Codes 0 to 96 fill places 2 to 98. With 'a' and 'b' skipped, place 99 gets code 99, and from
  // there on place and code agree.
  EXPECT_EQ(withRest[2 + 'a'], 'c');  // 'a' and 'b' are not repeated
  EXPECT_EQ(withRest[255], 255);

  const TCharByteArray membersOnly = StringManager.ToCharArray(TCharSet{u'b', u'a'}, false);
  EXPECT_EQ(membersOnly[0], 'a');
  EXPECT_EQ(membersOnly[1], 'b');
  for (size_t i = 2; i < 256; ++i) {
    EXPECT_EQ(membersOnly[i], 0);
  }
}

TEST(TStringManager, CipherRoundTripsAndKeepsThePrintablePlacesPrintable)
{
  // The fixed seed makes a failing round repeat with the same key and text.
  std::mt19937 random(20240229);
  // 224 members: the codes 32 to 255 take places 0 to 223, the control codes 224 to 255.
  const TCharSet printable = TCharSet::Range(32, 255);
  const TCharByteArray table = StringManager.ToCharArray(printable, true);
  for (int round = 0; round < 300; ++round) {
    // Rounds 0 to 254 go through every length from 1 to 255; round 255 starts again at 1.
    const size_t keyLength = 1 + round % 255;
    TOpenByteArray key(keyLength);
    for (auto& b : key)
      b = static_cast<std::uint8_t>(random());
    std::vector<std::uint8_t> plain(static_cast<size_t>(random() % 600));
    for (auto& b : plain)
      b = static_cast<std::uint8_t>(random());

    // The cipher overwrites its buffer, so plain is kept aside for the comparisons.
    std::vector<std::uint8_t> text = plain;
    StringManager.Encrypt224(key, text.data(), static_cast<int>(text.size()), table);
    for (size_t i = 0; i < plain.size(); ++i) {
      // A byte from 32 up must stay in that range and a control code must stay a control code.
      ASSERT_EQ(plain[i] >= 32, text[i] >= 32) << "round " << round << " byte " << i;
    }
    // A very short text can encrypt to itself by chance, and an empty one always does.
    if (plain.size() > 16) {
      EXPECT_NE(text, plain);
    }
    StringManager.Decrypt224(key, text.data(), static_cast<int>(text.size()), table);
    ASSERT_EQ(text, plain) << "round " << round;
  }

  const std::string secret = "Password: ÄÖÜ 123 \x01\x1f";
  const std::string sealed = StringManager.Encrypt224(secret, "key", printable);
  EXPECT_EQ(sealed.size(), secret.size());
  EXPECT_NE(sealed, secret);
  EXPECT_EQ(StringManager.Decrypt224(sealed, "key", printable), secret);
  // A wrong key raises no error; it just yields another text.
  EXPECT_NE(StringManager.Decrypt224(sealed, "kez", printable), secret);
  EXPECT_EQ(StringManager.Encrypt224("", "key", printable), "");
}

TEST(TStringManager, CipherRefusesAMissingKeyAndABadTable)
{
  const TCharByteArray table = StringManager.ToCharArray(TCharSet(), true);
  std::uint8_t text[4] = {1, 2, 3, 4};
  // The lengths just outside the range of 1 to 255 that the round trip uses, and a larger multiple
  // of 256.
  for (size_t length : {size_t(0), size_t(256), size_t(512)}) {
    const TOpenByteArray key(length, 7);
    try {
      StringManager.Encrypt224(key, text, 4, table);
      ADD_FAILURE() << "no error for a key of " << length;
    } catch (const std::invalid_argument& error) {
      EXPECT_STREQ(error.what(), "Missing Key in Encrypt224");
    }
    try {
      StringManager.Decrypt224(key, text, 4, table);
      ADD_FAILURE() << "no error for a key of " << length;
    } catch (const std::invalid_argument& error) {
      EXPECT_STREQ(error.what(), "Missing Key in Decrypt224");
    }
  }
  // An empty text needs no key.
  EXPECT_NO_THROW(StringManager.Encrypt224(TOpenByteArray{}, text, 0, table));

  // With one byte in two places another byte has no place at all, so the table cannot be inverted.
  // The one-byte key used below is long enough, which leaves the table as the cause of the error.
  TCharByteArray twice = table;
  twice[1] = twice[0];
  EXPECT_THROW(StringManager.Encrypt224(TOpenByteArray{1}, text, 4, twice), std::invalid_argument);
  EXPECT_THROW(StringManager.Decrypt224(TOpenByteArray{1}, text, 4, twice), std::invalid_argument);
}

// The first use builds the case tables. Worth its place in the ThreadSanitizer build
// (scripts/test --tsan), which reports any unsynchronised access of that first build; the
// threads are released together so that they meet it at once.
TEST(TStringManager, CaseTablesAreSafeToBuildFromSeveralThreads)
{
  constexpr int kThreads = 8;
  std::vector<std::thread> threads;
  std::atomic<int> wrong{0};
  std::latch start(kThreads);
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&] {
      start.arrive_and_wait();
      if (StringManager.UpCase(u"abc äöü") != u"ABC ÄÖÜ")
        ++wrong;
    });
  // All threads must end before the counter is read, and before the latch and counter they hold by
  // reference go out of scope.
  for (auto& thread : threads)
    thread.join();
  EXPECT_EQ(wrong.load(), 0);
}
