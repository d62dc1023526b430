// A set of a small enumeration, stored as bits: element of ordinal n is bit n.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <type_traits>

namespace quillon::rtl {

// Keeps the set in one unsigned integer: Bit turns an element into a mask, which Include ORs in,
// Exclude clears and Contains tests.
template <class E, class Storage = uint8_t>
class TSet {
  static_assert(std::is_enum_v<E> && std::is_unsigned_v<Storage>);

 public:
  using Element = E;
  using StorageType = Storage;

  constexpr TSet() = default;
  constexpr TSet(std::initializer_list<E> elements) {
    for (E e : elements) Include(e);
  }
  // Takes the bits as they are; bits that match no enumerator are kept and count in Empty and ==.
  static constexpr TSet FromBits(Storage bits) {
    TSet s;
    s.bits_ = bits;
    return s;
  }

  constexpr bool Contains(E e) const { return (bits_ & Bit(e)) != 0; }
  constexpr TSet& Include(E e) {
    bits_ = static_cast<Storage>(bits_ | Bit(e));
    return *this;
  }
  constexpr TSet& Exclude(E e) {
    bits_ = static_cast<Storage>(bits_ & ~Bit(e));
    return *this;
  }
  constexpr bool Empty() const { return bits_ == 0; }
  constexpr Storage Bits() const { return bits_; }

  constexpr TSet operator|(TSet o) const { return FromBits(static_cast<Storage>(bits_ | o.bits_)); }
  constexpr TSet operator&(TSet o) const { return FromBits(static_cast<Storage>(bits_ & o.bits_)); }
  constexpr bool operator==(const TSet&) const = default;

 private:
  // The ordinal must be below the bit count of Storage: with uint8_t, ordinal 3 gives 8, but
  // ordinal 8 gives 256, which the cast cuts to 0.
  static constexpr Storage Bit(E e) { return static_cast<Storage>(Storage{1} << static_cast<unsigned>(e)); }
  Storage bits_ = 0;
};

}  // namespace quillon::rtl
