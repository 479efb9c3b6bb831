// The extended-attribute calls on a path, looked at again while the name is missing for a
// moment: on FUSE a file that another run's rename is replacing answers ENOENT meanwhile.
#pragma once

#include <cerrno>
#include <cstddef>

#include "platform/posix/system_features.hpp"
#include "platform/shared/patience.hpp"

namespace luvic {

// list_attributes and get_attribute, called again on ENOENT until the rename is through
// (look_until_settled); the last answer, errno set as it left it.
inline ssize_t list_attributes_settled(const char* path, char* names, std::size_t size) {
  ssize_t result = -1;
  patience::look_until_settled([&] {
    result = list_attributes(path, names, size);
    return result >= 0 || errno != ENOENT;
  });
  return result;
}

inline ssize_t get_attribute_settled(const char* path, const char* name, void* value,
                                     std::size_t size) {
  ssize_t result = -1;
  patience::look_until_settled([&] {
    result = get_attribute(path, name, value, size);
    return result >= 0 || errno != ENOENT;
  });
  return result;
}

}  // namespace luvic
