// The items of a list control: a string list that a Qt item model shows, so that a combo
// box and a list box hold their lines once and the view follows every change.
#pragma once

#include <QAbstractListModel>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "quillon/rtl/strings.h"

namespace quillon::vcl {

class ItemModel;

class TItemStrings final : public rtl::TStrings {
  QUILLON_CLASS(TItemStrings)

 public:
  TItemStrings();
  ~TItemStrings() override;

  int32_t Count() const override { return static_cast<int32_t>(lines_.size()); }
  const std::string& Strings(int32_t index) const override;
  void Put(int32_t index, std::string value) override;
  int32_t Add(std::string value) override;
  void Insert(int32_t index, std::string value) override;
  void Delete(int32_t index) override;
  void Clear() override;

  // The model the control's view shows; owned by the list.
  QAbstractItemModel* Model() const;
  // Called before (true) and after (false) every change, so the control can tell the
  // view's own reactions from the user's.
  std::function<void(bool before)> OnUpdate;

 private:
  friend class ItemModel;
  void Check(int32_t index, int32_t last) const;
  void Updating(bool before) {
    if (OnUpdate) OnUpdate(before);
  }
  std::vector<std::string> lines_;
  std::unique_ptr<ItemModel> model_;
};

}  // namespace quillon::vcl
