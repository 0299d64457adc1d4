/*
 * Gives containers their type and id names; create returns a fresh instance.
 */
#include "vlr_container.h"

namespace zolvane::velloria {

Container::Container()
{
    mType = "container";
    mId = "container";
}

Container::~Container() = default;

Control* Container::create()
{
    return new Container();
}

} // namespace zolvane::velloria
