// Element types, named variables and the layout of one vertex.
#pragma once

#include <string>
#include <vector>

namespace zolvane::display {

enum VariableType {
    TYPE_NONE = 0,
    TYPE_BOOL = 1,
    TYPE_BYTE = 2,
    TYPE_UBYTE = 3,
    TYPE_SHORT = 4,
    TYPE_USHORT = 5,
    TYPE_INT = 6,
    TYPE_UINT = 7,
    TYPE_FLOAT = 8,
    TYPE_DOUBLE = 9
};

// "none" for values outside the table.
const char* getVariableTypeName(VariableType type);

struct Variable {
    Variable(VariableType type = TYPE_NONE, int count = 0) : type(type), numElements(count) {}

    VariableType type;
    int numElements;
};

struct NamedVariable : Variable {
    NamedVariable(VariableType type = TYPE_NONE, int count = 0, const std::string& name = std::string())
        : Variable(type, count), name(name)
    {
    }

    std::string name;
};

struct VertexAttribute : NamedVariable {
    VertexAttribute(int index = 0, const std::string& name = std::string(), int offset = 0,
                    VariableType type = TYPE_NONE, int count = 0)
        : NamedVariable(type, count, name), index(index), offset(offset), size(0)
    {
    }

    int index;  // generic attribute location
    int offset; // byte offset within a vertex; -1 in shader query results
    int size;   // array size, filled only by shader queries
};

class VertexDef {
public:
    explicit VertexDef(int vertexSize) : mVertexSize(vertexSize) {}

    void addAttribute(const VertexAttribute& attribute) { mAttributes.push_back(attribute); }
    const std::vector<VertexAttribute>& getAttributes() const { return mAttributes; }
    int getVertexSize() const { return mVertexSize; }

private:
    int mVertexSize;
    std::vector<VertexAttribute> mAttributes;
};

} // namespace zolvane::display

// Bytes of one element; 0 for TYPE_NONE and for values outside the table.
int getVariableTypeSize(zolvane::display::VariableType type);
