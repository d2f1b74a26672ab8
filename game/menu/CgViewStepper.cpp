/*
 * Walks a category, index and variant position through the configuration's CG table until IsSeen
 * accepts it. The caller owns the position and the stepper changes it in place, keeping no state
 * beyond the configuration reference. Positions may run out of range during a walk, and IsSeen
 * answers false for them.
 */
#include "game/menu/CgViewStepper.h"

using VostGameSDK4th::GameLibrary::CG_VIEW_DATA;

bool CCgViewStepper::IsSeen(const CgViewPosition& at) const {
  const CG_VIEW_DATA* record = Record(at);
  if (!record || at.variant < 0 || at.variant >= int(record->variants.size())) return false;
  const int id = record->variants[at.variant].id;
  return id >= 0 && id < int(m_Config.CgViewFlag.size()) && m_Config.CgViewFlag[id] != 0;
}

CgSeenCount CCgViewStepper::Count(const CG_VIEW_DATA& record) const {
  CgSeenCount count{0, int(record.variants.size())};
  for (const auto& variant : record.variants)
    if (variant.id >= 0 && variant.id < int(m_Config.CgViewFlag.size()) && m_Config.CgViewFlag[variant.id] != 0)
      ++count.seen;
  return count;
}

int CCgViewStepper::_VariantCount(const CgViewPosition& at) const {
  const CG_VIEW_DATA* record = Record(at);
  return record ? int(record->variants.size()) : 0;
}

int CCgViewStepper::_StepLimit() const {
  // A record adds its variants plus 2 for stepping over its ends. Three pages and one record of 4
  // variants give 2 * (3 + 3) + 4 + 6 = 22.
  int steps = 2 * (m_Config.GetCgViewPageCount() + kCategoryCount) + 4;
  for (const CG_VIEW_DATA& record : m_Config.GetCgViewTable()) steps += int(record.variants.size()) + 2;
  return steps;
}

void CCgViewStepper::SetCg(CgViewPosition& at, int index, int category) const {
  at = CgViewPosition{category, index, 0};
  if (!IsSeen(at)) NextImage(at);
}

void CCgViewStepper::NextVariant(CgViewPosition& at) const {
  const int count = _VariantCount(at);
  if (count == 0) {
    ++at.variant;
    NextImage(at);
    return;
  }
  // With count 3, variant 2 goes on to 0. If the starting variant is the only one seen, the walk
  // comes back to it on try number count.
  for (int tries = 0; tries <= count; ++tries) {
    at.variant = (at.variant + 1) % count;
    if (at.variant < 0) at.variant += count;
    if (IsSeen(at)) return;
  }
}

void CCgViewStepper::PrevVariant(CgViewPosition& at) const {
  const int count = _VariantCount(at);
  if (count == 0) {
    --at.variant;
    PrevImage(at);
    return;
  }
  for (int tries = 0; tries <= count; ++tries) {
    // Both 0 and a value past the end go to the last variant: with count 3, 0 and 7 both become 2.
    at.variant = at.variant - 1 < 0 || at.variant - 1 >= count ? count - 1 : at.variant - 1;
    if (IsSeen(at)) return;
  }
}

void CCgViewStepper::NextImage(CgViewPosition& at) const {
  ++at.variant;
  for (int steps = _StepLimit(); steps > 0; --steps) {
    if (IsSeen(at)) return;
    // From the last of two variants, 1 becomes 2, which is unseen, then 3, which moves on to
    // variant 0 of the next record.
    ++at.variant;
    if (Record(at) && at.variant < _VariantCount(at)) continue;
    at.index += 1;
    at.variant = 0;
    if (at.index >= m_Config.GetCgViewCount(at.category)) {
      at.category += 1;
      at.index = 0;
      if (at.category >= m_Config.GetCgViewPageCount()) at = CgViewPosition{};
    }
  }
}

void CCgViewStepper::PrevImage(CgViewPosition& at) const {
  --at.variant;
  for (int steps = _StepLimit(); steps > 0; --steps) {
    if (IsSeen(at)) return;
    --at.variant;
    if (Record(at) && at.variant >= 0) continue;
    at.index -= 1;
    if (at.index < 0) {
      at.category -= 1;
      if (at.category < 0) at.category = kCategoryCount - 1;
      at.index = m_Config.GetCgViewCount(at.category) - 1;
    }
    // A missing record gives -1 here, so the next step moves on again.
    at.variant = _VariantCount(at) - 1;
  }
}
