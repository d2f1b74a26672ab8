// The process-wide sine table: 512 entries per full turn, sine x 65536, there from the program's start.
#pragma once

namespace VostGameSDK4th::Base::Math {

class CSinTable {
 public:
  virtual ~CSinTable() = default;
  // Entry (index AND 511): the sine of an angle in 1/512 of a turn.
  static int Sin(int angle) { return kTable.entries[angle & 511]; }
  // Entry ((angle + 128) AND 511).
  static int Cos(int angle) { return kTable.entries[(angle + 128) & 511]; }
  static const int* GetTable() { return kTable.entries; }

 private:
  struct Entries {
    int entries[512];
  };
  static const Entries kTable;
};

// The table entry (angle AND 511) as a float sine: the entry times 2^-16, exact in a float.
inline float GetSinTable16(int angle) { return static_cast<float>(CSinTable::Sin(angle)) * (1.0f / 65536.0f); }

}  // namespace VostGameSDK4th::Base::Math
