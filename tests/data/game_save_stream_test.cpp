/*
 * Drives the one global SaveStream through writing and reading and pins down its byte layout.
 * Writing takes two passes over the same block writer: a dry run that only moves the position,
 * then a real pass into a buffer of the measured size. Numbers are little endian, and a string is
 * a 32-bit length that counts its closing NUL, followed by the bytes. A read or write that does
 * not fit returns false, sets the overrun flag and leaves the position where it was.
 */
#include "data/game_save_stream.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// The stream is global and holds a bare pointer to its buffer, so it is replaced around each test;
// otherwise flags, position and a pointer to a freed buffer would reach the next one.
class SaveStreamTest : public ::testing::Test {
 protected:
  void SetUp() override { SaveStream = Game_SaveStream(); }
  void TearDown() override { SaveStream = Game_SaveStream(); }

  // Puts the bytes in place for reading, as the save file reader does.
  void StartReading(std::vector<uint8_t> bytes) {
    // The fixture keeps the bytes because the stream only points at them; a buffer local to this
    // function would be gone before the first read.
    data_ = std::move(bytes);
    SaveStream = Game_SaveStream();
    SaveStream.buffer = data_.data();
    SaveStream.size = static_cast<int32_t>(data_.size());
  }

  std::vector<uint8_t> data_;
};

// Every primitive, in one block writer, so the dry run and the real pass can be
// compared as the save file writer does.
void WriteEveryPrimitive() {
  SaveStream.WriteByte(0xAB);
  SaveStream.WriteInt16(-2);
  SaveStream.WriteInt32(0x12345678);
  const uint8_t run[3] = {7, 8, 9};
  SaveStream.WriteBytes(run, 3);
  SaveStream.WriteString("abc");
  SaveStream.WriteString("");
}

TEST_F(SaveStreamTest, DryRunMeasuresWhatTheRealPassWrites) {
  SaveStream.dry_run = 1;  // no buffer at all in the sizing pass
  WriteEveryPrimitive();
  // 1 + 2 + 4 + 3 for the plain values, 4 + 4 for "abc" and 4 + 1 for the empty string make 23
  // bytes.
  int32_t measured = SaveStream.position;
  EXPECT_EQ(SaveStream.last_width, 1);
  EXPECT_EQ(SaveStream.overrun, 0);

  // The 0xEE filling makes a skipped byte visible, where a zero could pass for a NUL or a high
  // length byte.
  std::vector<uint8_t> buffer(measured, 0xEE);
  SaveStream.dry_run = 0;
  // The dry run left the position at 23, so it must go back to 0 before the real pass or nothing
  // would fit.
  SaveStream.position = 0;
  SaveStream.buffer = buffer.data();
  SaveStream.capacity = measured;
  WriteEveryPrimitive();
  EXPECT_EQ(SaveStream.position, measured);
  EXPECT_EQ(SaveStream.overrun, 0);
  const std::vector<uint8_t> expected = {0xAB, 0xFE, 0xFF, 0x78, 0x56, 0x34, 0x12, 7, 8, 9,  //
                                         4,    0,    0,    0,    'a',  'b',  'c',  0,        //
                                         1,    0,    0,    0,    0};
  EXPECT_EQ(buffer, expected);
}

TEST_F(SaveStreamTest, RealPassRefusesToWritePastItsBuffer) {
  std::vector<uint8_t> buffer(6, 0);
  SaveStream.buffer = buffer.data();
  SaveStream.capacity = 5;  // the sixth byte stands for memory beyond the buffer
  EXPECT_TRUE(SaveStream.WriteInt32(-1));
  // One byte is left and two are needed. The value is refused whole, and as both its bytes are 1,
  // a half write would show in buffer[4].
  EXPECT_FALSE(SaveStream.WriteInt16(0x0101));
  EXPECT_EQ(SaveStream.overrun, 1);
  EXPECT_EQ(SaveStream.position, 4);
  EXPECT_FALSE(SaveStream.WriteString("x"));
  EXPECT_EQ(buffer[4], 0);
  EXPECT_EQ(buffer[5], 0);
}

TEST_F(SaveStreamTest, ReadsTakeLittleEndianValuesAndStrings) {
  StartReading({0xAB, 0xFE, 0xFF, 0x78, 0x56, 0x34, 0x12, 4, 0, 0, 0, 'a', 'b', 'c', 0});
  uint8_t b = 0;
  int16_t s = 0;
  int32_t i = 0;
  std::string text;
  ASSERT_TRUE(SaveStream.ReadByte(&b));
  ASSERT_TRUE(SaveStream.ReadInt16(&s));
  ASSERT_TRUE(SaveStream.ReadInt32(&i));
  ASSERT_TRUE(SaveStream.ReadString(&text));
  EXPECT_EQ(b, 0xAB);
  EXPECT_EQ(s, -2);
  EXPECT_EQ(i, 0x12345678);
  EXPECT_EQ(text, "abc");
  EXPECT_EQ(SaveStream.last_width, 4);
  EXPECT_EQ(SaveStream.position, 15);
  EXPECT_EQ(SaveStream.overrun, 0);
}

TEST_F(SaveStreamTest, ShortReadSetsOverrunAndMovesNothing) {
  StartReading({1, 2, 3});
  int32_t i = 77;
  EXPECT_FALSE(SaveStream.ReadInt32(&i));
  EXPECT_EQ(i, 77);
  EXPECT_EQ(SaveStream.position, 0);
  EXPECT_EQ(SaveStream.overrun, 1);
  uint8_t b = 0;
  EXPECT_TRUE(SaveStream.ReadByte(&b));  // the flag is sticky but does not block
  EXPECT_EQ(b, 1);
  EXPECT_EQ(SaveStream.overrun, 1);
}

TEST_F(SaveStreamTest, StringReads) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    bool ok;
    std::string text;
  };
  // The length has to be checked against the bytes left, not added to the position first:
  // 0x7FFFFFFF + 4 does not fit in 32 bits.
  const Case cases[] = {
      {"length one is empty", {1, 0, 0, 0, 0}, true, ""},
      {"text ends at the first NUL", {4, 0, 0, 0, 'a', 0, 'b', 0}, true, "a"},
      {"no NUL keeps every byte", {2, 0, 0, 0, 'x', 'y'}, true, "xy"},
      {"negative length", {0xFF, 0xFF, 0xFF, 0xFF, 'a'}, false, ""},
      {"length beyond the end", {5, 0, 0, 0, 'a', 'b'}, false, ""},
      {"length that would overflow", {0xFF, 0xFF, 0xFF, 0x7F, 'a'}, false, ""},
      {"no length", {1, 0}, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartReading(c.bytes);
    std::string text = "unchanged";
    EXPECT_EQ(SaveStream.ReadString(&text), c.ok);
    if (c.ok) {
      EXPECT_EQ(text, c.text);
      // The stored length decides how far the position moves, even if the text stopped earlier:
      // "a" still consumes 8 bytes.
      EXPECT_EQ(SaveStream.position, static_cast<int32_t>(c.bytes.size()));
    } else {
      EXPECT_EQ(text, "unchanged");
      // Reading the length may have succeeded, but a failed string goes back to before it.
      EXPECT_EQ(SaveStream.position, 0);
      EXPECT_EQ(SaveStream.overrun, 1);
    }
  }
}

TEST_F(SaveStreamTest, CountMustFitTheBytesLeft) {
  // count 3, then 12 bytes: three 4-byte items fit, a fourth would not
  std::vector<uint8_t> bytes = {3, 0, 0, 0};
  bytes.resize(16, 0);
  StartReading(bytes);
  int32_t count = -1;
  // The second argument is the size of one item in bytes, so the count is tested as 3 x 4 against
  // the 12 bytes that follow it.
  EXPECT_TRUE(SaveStream.ReadCount(&count, 4));
  EXPECT_EQ(count, 3);

  bytes[0] = 4;
  StartReading(bytes);
  EXPECT_FALSE(SaveStream.ReadCount(&count, 4));
  EXPECT_EQ(SaveStream.position, 0);
  EXPECT_EQ(SaveStream.overrun, 1);

  StartReading({0xFF, 0xFF, 0xFF, 0xFF});
  // Read as a signed number this is -1, which is refused even with the smallest item size.
  EXPECT_FALSE(SaveStream.ReadCount(&count, 1));
}

}  // namespace
