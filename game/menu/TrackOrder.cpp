/*
 * Walks a track list forwards or backwards over its unlocked entries, either in list order or
 * along a shuffled permutation of the track numbers. SetTracks has to come first, since it sizes
 * that permutation to the list and clears the current track. Next and Prev both go through _Step,
 * whose random walk starts from the place that Select and Shuffle line up with the current track.
 */
#include "game/menu/TrackOrder.h"

#include <numeric>
#include <utility>

void CTrackOrder::SetTracks(std::vector<bool> unlocked) {
  m_Unlocked = std::move(unlocked);
  m_RandomOrder.resize(m_Unlocked.size());
  std::iota(m_RandomOrder.begin(), m_RandomOrder.end(), 0);
  m_Current = -1;
  m_RandomPosition = 0;
}

int CTrackOrder::FirstUnlocked() const {
  for (int track = 0; track < Count(); ++track)
    if (m_Unlocked[track]) return track;
  return -1;
}

int CTrackOrder::_PlaceOf(int track) const {
  for (int place = 0; place < int(m_RandomOrder.size()); ++place)
    if (m_RandomOrder[place] == track) return place;
  return -1;
}

bool CTrackOrder::_Step(int direction) {
  if (Count() == 0) return false;
  if (m_Random) {
    if (m_Current < 0) {
      for (int place = 0; place < Count(); ++place)
        if (IsUnlocked(m_RandomOrder[place])) {
          m_RandomPosition = place;
          m_Current = m_RandomOrder[place];
          return true;
        }
      return false;
    }
    // At most one lap: when the current track is the only unlocked one, Count() steps lead back to
    // it.
    for (int tries = 0; tries < Count(); ++tries) {
      m_RandomPosition = _Wrap(m_RandomPosition + direction);
      if (IsUnlocked(m_RandomOrder[m_RandomPosition])) break;
    }
    m_Current = m_RandomOrder[m_RandomPosition];
    return true;
  }
  if (m_Current < 0) {
    m_Current = FirstUnlocked();
    return m_Current >= 0;
  }
  for (int tries = 0; tries < Count(); ++tries) {
    m_Current = _Wrap(m_Current + direction);
    if (IsUnlocked(m_Current)) break;
  }
  return true;
}

void CTrackOrder::Select(int track) {
  if (m_Random) {
    const int place = _PlaceOf(track);
    if (place >= 0) m_RandomPosition = place;
  }
  m_Current = track;
}

void CTrackOrder::Shuffle(VostGameSDK4th::Base::Math::CRandom& random) {
  std::iota(m_RandomOrder.begin(), m_RandomOrder.end(), 0);
  const int n = Count();
  // With n at 0 the loop body, and so the modulo, is never reached.
  for (int place = 0; place < n; ++place) std::swap(m_RandomOrder[place], m_RandomOrder[random.GetRandom() % DWORD(n)]);
  const int place = _PlaceOf(m_Current);
  m_RandomPosition = place < 0 ? 0 : place;
}
