// The CG shown by the gallery and its viewer, and the steps between the variants the player
// has seen: within one CG, and on through the CGs and categories of the CG list with wrap.
#pragma once

#include "sdk/gamelibrary/save/ConfigData.h"

struct CgViewPosition {
  int category = 0;
  int index = 0;  // the record within the category
  int variant = 0;
  bool operator==(const CgViewPosition&) const = default;
};

// Seen and variant counts of one record.
struct CgSeenCount {
  int seen = 0;
  int variants = 0;
};

class CCgViewStepper {
 public:
  // The gallery has three categories; stepping back below the first goes to the last of them.
  static constexpr int kCategoryCount = 3;

  explicit CCgViewStepper(const VostGameSDK4th::GameLibrary::CConfigData& config) : m_Config(config) {}

  const VostGameSDK4th::GameLibrary::CG_VIEW_DATA* Record(const CgViewPosition& at) const {
    return m_Config.GetCgViewRecord(at.category, at.index);
  }
  bool IsSeen(const CgViewPosition& at) const;
  CgSeenCount Count(const VostGameSDK4th::GameLibrary::CG_VIEW_DATA& record) const;

  // Variant 0 of the CG when it is seen, else the next seen picture.
  void SetCg(CgViewPosition& at, int index, int category) const;
  // Within the CG, wrapping; a missing record steps on to the next or previous picture.
  void NextVariant(CgViewPosition& at) const;
  void PrevVariant(CgViewPosition& at) const;
  // The next or previous seen picture, on through the CGs and categories with wrap. A list
  // with nothing seen ends after one round instead of searching for ever.
  void NextImage(CgViewPosition& at) const;
  void PrevImage(CgViewPosition& at) const;

 private:
  int _VariantCount(const CgViewPosition& at) const;
  // More steps than one round through every variant, record and category takes.
  int _StepLimit() const;

  const VostGameSDK4th::GameLibrary::CConfigData& m_Config;
};
