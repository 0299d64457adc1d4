// The demo's effects live at global scope; these short names reach the libraries below them.
#pragma once

namespace zolvane {
namespace am {
}
namespace brunda {
}
namespace display {
}
namespace kelmora {
}
namespace q3d {
}
namespace quarnel {
}
} // namespace zolvane

namespace am = zolvane::am;
namespace brunda = zolvane::brunda;
namespace display = zolvane::display;
namespace kelmora = zolvane::kelmora;
namespace q3d = zolvane::q3d;
namespace quarnel = zolvane::quarnel;
