#pragma once

#include <memory>

namespace fenro {

class AppContainer;
class ComposerLauncher;
class Notices;

// The composer launcher of the running application: its sheets read the
// container's mail controller, message store, file picker, clock and writing
// assistance, and show their notices in `notices`.
std::unique_ptr<ComposerLauncher> makeComposerLauncher(AppContainer& container, std::shared_ptr<Notices> notices);

}  // namespace fenro
