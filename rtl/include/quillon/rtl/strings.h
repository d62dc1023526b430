// The framework's string lists: ordered lines with add, clear, count, indexed read,
// IndexOf and Assign.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "quillon/rtl/persistent.h"
#include "quillon/rtl_export.h"

namespace quillon::rtl {

// An ordered list of lines. Stored forms keep its lines as the pseudo-property "Strings".
class QUILLON_RTL_EXPORT TStrings : public TPersistent {
  QUILLON_CLASS(TStrings)

 public:
  virtual int32_t Count() const = 0;
  // The line at `index`; EListError "List index out of bounds (%d)" outside 0..Count-1.
  virtual const std::string& Strings(int32_t index) const = 0;
  // Replaces the line at `index`; the same index error.
  virtual void Put(int32_t index, std::string value) = 0;
  // Appends `value` and returns its position.
  virtual int32_t Add(std::string value) = 0;
  // Inserts `value` before `index` (0..Count); the same index error.
  virtual void Insert(int32_t index, std::string value) = 0;
  // Removes the line at `index`; the same index error.
  virtual void Delete(int32_t index) = 0;
  virtual void Clear() = 0;

  const std::string& operator[](int32_t index) const { return Strings(index); }
  // Position of the first line equal to `value` (letter case ignored, as the framework's
  // unsorted lists compare), or -1.
  virtual int32_t IndexOf(std::string_view value) const;
  // The lines joined, each followed by a line break.
  std::string Text() const;
  // Replaces the lines with those of `text` (split at LF, CR LF or CR).
  void SetText(std::string_view text);
  // Copies all lines of another string list; other sources go to the base assignment.
  void Assign(const TPersistent* Source) override;
};

class QUILLON_RTL_EXPORT TStringList : public TStrings {
  QUILLON_CLASS(TStringList)

 public:
  TStringList() = default;

  int32_t Count() const override { return static_cast<int32_t>(lines_.size()); }
  const std::string& Strings(int32_t index) const override;
  void Put(int32_t index, std::string value) override;
  int32_t Add(std::string value) override;
  void Insert(int32_t index, std::string value) override;
  void Delete(int32_t index) override;
  void Clear() override { lines_.clear(); }
  // Reserves room for `capacity` lines, for callers that know how many will come.
  void Reserve(int32_t capacity) { lines_.reserve(static_cast<size_t>(capacity)); }

  auto begin() const { return lines_.begin(); }
  auto end() const { return lines_.end(); }

 private:
  void Check(int32_t index) const;
  std::vector<std::string> lines_;
};

}  // namespace quillon::rtl
