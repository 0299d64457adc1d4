/*
 * Gives each variable type a name and a size in bytes from one table indexed by the type's value;
 * any type outside TYPE_NONE to TYPE_DOUBLE gets "none" and 0.
 */
#include "dis_vertexdef.h"

namespace zolvane::display {

namespace {

struct TypeInfo {
    const char* name;
    int bytes;
};

// Entries are read at the type's value, so their order follows the enum.
const TypeInfo kTypes[] = {
    {"none", 0},   {"bool", 1}, {"byte", 1}, {"ubyte", 1}, {"short", 2},
    {"ushort", 2}, {"int", 4},  {"uint", 4}, {"float", 4}, {"double", 8},
};

bool isKnown(VariableType type)
{
    return type >= TYPE_NONE && type <= TYPE_DOUBLE;
}

} // namespace

const char* getVariableTypeName(VariableType type)
{
    return isKnown(type) ? kTypes[type].name : "none";
}

} // namespace zolvane::display

int getVariableTypeSize(zolvane::display::VariableType type)
{
    using namespace zolvane::display;
    return isKnown(type) ? kTypes[type].bytes : 0;
}
