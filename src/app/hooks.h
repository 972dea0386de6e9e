#pragma once
// Hooks are plain std::function members that several subsystems may fill; each adds its part
// after whatever was plugged in before, so the order of installation is the order of running.
#include <functional>
#include <type_traits>
#include <utility>

namespace trevant {

template <class... A>
void chain(std::function<void(A...)>& hook, std::type_identity_t<std::function<void(A...)>> mine) {
  hook = [before = std::move(hook), mine = std::move(mine)](A... a) {
    if (before) before(a...);
    mine(a...);
  };
}

}  // namespace trevant
