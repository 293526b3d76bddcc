#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "Hotfix/GameLogic/Base/SignDateData.h"

namespace Hotfix::UI {

// The entry at index of a sign-in track, or null without a track or list or out of range.
template <typename Track>
const Marrowfen::Quillory::SignDateData* SignEntryAt(const std::optional<Track>& track, int index) {
    if (!track || !track->DataList || index < 0 ||
        index >= static_cast<int>(track->DataList->size()))
        return nullptr;
    return &(*track->DataList)[static_cast<std::size_t>(index)];
}

// A click on a day of a sign-in track, by the day's state: a day not reached or already signed
// is refused; a signable day is claimed and refreshed at once; a day to make up or to sign
// again is claimed after a rewarded advert, then refreshed through refreshAfterAdvert when set.
// The claim is the profile's, so it stands even when the screen closed meanwhile:
// refreshAfterAdvert must check that the screen is still there.
void ClaimSignDay(Marrowfen::Quillory::SignState state, const std::function<void()>& claim,
                  const std::function<void()>& refresh, std::function<void()> refreshAfterAdvert);

}  // namespace Hotfix::UI
