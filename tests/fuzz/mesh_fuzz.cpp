// Feeds arbitrary bytes to the mesh reader. A mesh it accepts has three
// indices per triangle, each naming one of its vertices.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "render/model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TModelData model;
    if (!ReadModel(data, size, model))
        return 0;
    if (model.indices.size() % 3 != 0)
        std::abort();
    for (int16_t index : model.indices)
        if (index < 0 || static_cast<size_t>(index) >= model.vertices.size())
            std::abort();
    return 0;
}
