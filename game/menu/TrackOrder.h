// The music room's choice of track: the current one, the steps forwards and backwards over the
// unlocked tracks in list order or in a shuffled order, and the shuffle. One place in the
// random order per listed track, so a list of any length steps through all of its tracks.
#pragma once

#include "sdk/base/math/Random.h"

#include <vector>

class CTrackOrder {
 public:
  void SetTracks(std::vector<bool> unlocked);
  int Count() const { return int(m_Unlocked.size()); }
  bool IsUnlocked(int track) const { return track >= 0 && track < Count() && m_Unlocked[track]; }
  int FirstUnlocked() const;
  bool HasUnlocked() const { return FirstUnlocked() >= 0; }

  // False when nothing could become current (no current track and none unlocked).
  bool Next() { return _Step(+1); }
  bool Prev() { return _Step(-1); }
  void Select(int track);
  // The order 0..n-1 shuffled with the generator; the position follows the current track.
  void Shuffle(VostGameSDK4th::Base::Math::CRandom& random);

  int m_Current = -1;
  bool m_Random = false;
  int m_RandomPosition = 0;
  std::vector<int> m_RandomOrder;

 private:
  bool _Step(int direction);
  int _Wrap(int place) const { return (place % Count() + Count()) % Count(); }
  int _PlaceOf(int track) const;

  std::vector<bool> m_Unlocked;
};
