#pragma once
// Test scenes start from configuration assets with the code's defaults, set in memory, so a test
// never depends on the shipped files; each test then changes the fields it is about.
#include <memory>

namespace tt {

// Installs a new asset of class T (code defaults) as T's instance and returns it.
template <class T>
T* InstallDefaultAsset() {
    auto asset = std::make_unique<T>();
    T* raw = asset.get();
    T::set_instance(std::move(asset));
    return raw;
}

}  // namespace tt
