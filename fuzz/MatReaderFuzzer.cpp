// Reads the input as a .mat file; what is accepted must write, read back and
// write again to the same bytes.
#include "app/document/MathModel.h"
#include "kvMath/core/Exception.h"

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <sstream>
#include <string>

namespace kv {

namespace {

std::string Written(const TMathModel& model)
{
    std::ostringstream out;
    model.WriteToStream(out);
    return out.str();
}

} // namespace

// The fuzzer's entry point: C linkage, so its name stands unmangled in the namespace.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    TStringList lines;
    TMathModel model;
    model.Model = &lines;
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    try {
        model.ReadFromStream(in);
    } catch (const Exception&) {
        return 0; // refused with a message: the reader's job
    }
    // The file format never writes this resolution (it stands for "no default
    // value"), so a file holding it reads back as a new document's 0.
    if (model.CounterResolution() == std::numeric_limits<int32_t>::min())
        model.SetCounterResolution(0);
    const std::string first = Written(model);
    TStringList readLines;
    TMathModel read;
    read.Model = &readLines;
    std::istringstream again(first);
    read.ReadFromStream(again); // what we wrote must read back without an error
    if (Written(read) != first)
        std::abort();
    return 0;
}

} // namespace kv
