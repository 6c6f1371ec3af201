/*
 * Fills the banner of the current mission and the panel listing the day's chain from the state a
 * DailyMission holds. The banner's caller hands in the item and the done count, while the panel
 * reads claimed and missionSelected itself and maps them onto a fixed set of rows. Opening the
 * panel first lets the missions move to a new day, then draws. Nothing here changes progress or
 * pays; the panel just exposes the claim button of the row that can be claimed.
 */
#include "game/economy/DailyMissionShower.h"

#include "engine/core/Log.h"
#include "engine/ui/RectTransform.h"

void DailyMissionShower::UpdateShow(const DailyMission& missions, const DailyMission::Item& _item,
                                    const std::string& _doneValue) {
  if (root) root->SetActive(true);
  const auto r = missions.RewardOf(_item);
  // A reached mission shows the claim face and returns here, so the count and progress texts keep
  // their previous values behind it.
  if (_item.ready()) {
    if (readyRewardObj) readyRewardObj->SetActive(true);
    if (rewardClaim && r) rewardClaim->Show(*r);
    return;
  }
  if (readyRewardObj) readyRewardObj->SetActive(false);
  if (countDone_txt) countDone_txt->text = _doneValue;
  const std::string line = _item.title + " " + std::to_string(_item.now) + "/" + std::to_string(_item.capecity);
  if (name_txt) name_txt->text = line;
  engine::log::Info(line);
  if (reward && r) reward->Show(*r);
}

void DailyMissionShower::PlaceFor(bool battle) {
  auto* rt = root ? root->GetComponent<engine::ui::RectTransform>() : nullptr;
  if (!rt) return;
  // Shifts the pivot so that the banner's top lands on the chosen edge: with top 372, height 100
  // and pivot 0.5, y becomes 422.
  rt->anchoredPosition.y = (battle ? battleTop : menuTop) + rt->sizeDelta.y * rt->pivot.y;
}

void DailyMissionShower::Hide() {
  if (root) root->SetActive(false);
}

void DailyMissionPanel::Open() {
  if (!missions) return;
  missions->EnsureToday();
  if (root) root->SetActive(true);
  Show(*missions);
}

void DailyMissionPanel::Show(DailyMission& m) {
  missions = &m;
  if (countDone_txt) countDone_txt->text = m.doneCount();
  // Claimed missions first, then the current one, then those still waiting.
  std::vector<std::pair<const DailyMission::Item*, int>> list;  // 0 claimed, 1 current, 2 waiting
  // The list holds pointers into the mission vectors, so neither vector may change until the rows
  // are filled.
  for (auto& i : m.claimed) list.push_back({&i, 0});
  for (size_t k = 0; k < m.missionSelected.size(); ++k) list.push_back({&m.missionSelected[k], k == 0 ? 1 : 2});
  // Cleared first, so a claim button from an earlier draw does not linger when no row is claimable
  // now.
  claim_btn = nullptr;
  for (size_t k = 0; k < rows.size(); ++k) {
    DailyMissionRow& row = rows[k];
    if (k >= list.size()) {
      if (row.root) row.root->SetActive(false);
      continue;
    }
    const auto& [item, kind] = list[k];
    if (row.root) row.root->SetActive(true);
    if (row.title_txt) row.title_txt->text = item->title;
    if (row.progress_txt) row.progress_txt->text = std::to_string(item->now) + "/" + std::to_string(item->capecity);
    if (row.progress_img)
      row.progress_img->fillAmount = static_cast<float>(item->now) / static_cast<float>(item->capecity < 1 ? 1 : item->capecity);
    if (row.bar) row.bar->SetActive(kind == 1);
    if (row.done_obj) row.done_obj->SetActive(kind == 0);
    if (row.lock_obj) row.lock_obj->SetActive(kind == 2);
    if (row.back)
      row.back->color = kind == 1 ? engine::Color::FromHex("#fff3c4") : engine::Color::FromHex(kind == 0 ? "#cfe8c0" : "#d9c08a99");
    if (row.reward)
      if (auto r = m.RewardOf(*item)) row.reward->Show(*r);
    // Being reached is not enough: the mission must also be the current one, with readyReward set.
    const bool claimable = kind == 1 && item->ready() && m.readyReward;
    if (row.claim) {
      row.claim->gameObject().SetActive(claimable);
      if (claimable) claim_btn = row.claim;
    }
    if (row.reward) row.reward->gameObject().SetActive(!claimable);
  }
  if (allDone_txt) allDone_txt->gameObject().SetActive(m.missionSelected.empty());
}

void DailyMissionPanel::Hide() {
  if (root) root->SetActive(false);
}
