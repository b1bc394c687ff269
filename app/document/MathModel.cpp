/*
 * Holds a model's settings and moves them, with the model text, to and from a component stream. A
 * single table of settings drives defaults, writing and reading, so a new numeric setting needs
 * its field and a row there. The resolution is kept twice, as an integer for the file and as a
 * long double for the evaluator, and has to change through its setter. The text is reached through
 * a borrowed line list, which may be absent: writing then leaves it out and reading it is refused.
 */
#include "app/document/MathModel.h"

#include "app/document/ModelMemory.h"
#include "app/file/OutputFile.h"
#include "kvMath/core/Names.h"
#include "kvMath/stream/Reader.h"
#include "kvMath/component/ResourceFile.h"
#include "kvMath/stream/StreamErrors.h"
#include "kvMath/stream/Writer.h"

#include <climits>
#include <string>

namespace kv {

namespace {

// The resolution value that stands for "no default value" and is never written.
constexpr int32_t NoDefault = INT32_MIN;

} // namespace

// The row order is also the order of the evaluator's variables. The resolution's row points at the
// long double copy, not at the integer.
const std::array<TModelSetting, 7> TMathModel::Settings = {{
    {"CounterStart", "C_start", false, 0, &TMathModel::CounterStart},
    {"CounterEnd", "C_end", false, 99, &TMathModel::CounterEnd},
    {"CounterResolution", "C_resol", true, 100, &TMathModel::FCounterResolutionValue},
    {"XAxisStart", "X_start", false, -1, &TMathModel::XAxisStart},
    {"XAxisEnd", "X_end", false, 1, &TMathModel::XAxisEnd},
    {"YAxisStart", "Y_start", false, -1, &TMathModel::YAxisStart},
    {"YAxisEnd", "Y_end", false, 1, &TMathModel::YAxisEnd},
}};

void TMathModel::SetValue(const TModelSetting& setting, long double value)
{
    // Storing through Field would change only the copy and leave the integer, which the file gets,
    // behind. The cast drops a fraction: 99.9 becomes 99.
    if (setting.Integer)
        SetCounterResolution(static_cast<int32_t>(value));
    else
        this->*setting.Field = value;
}

void TMathModel::SetDesignDefaults()
{
    for (const TModelSetting& setting : Settings)
        SetValue(setting, setting.Design);
}

void TMathModel::SetCounterResolution(int32_t value)
{
    FCounterResolution = value;
    FCounterResolutionValue = value;
}

void TMathModel::SetFileName(const std::string& path)
{
    // Stored before the call, so a listener that asks FileName() gets the new name.
    FFileName = path;
    if (OnFileNameChange)
        OnFileNameChange(path);
}

void TMathModel::WriteToFile(const std::string& path) const
{
    try {
        TOutputFile file(path);
        WriteToStream(file.Stream());
        // Inside the try, so that a failure at this last step is reported with the same message.
        file.Commit();
    } catch (const EOutputFileError&) {
        throw EFCreateError("Cannot create file " + path);
    }
}

void TMathModel::ReadFromFile(const std::string& path) { ReadComponentResFile(path, *this); }

void TMathModel::ReadFromStream(std::istream& in) { ReadComponentRes(in, *this); }

void TMathModel::WriteToStream(std::ostream& out) const { WriteComponentRes(out, *this); }

void TMathModel::WriteProperties(TWriter& writer) const
{
    TComponent::WriteProperties(writer);
    for (const TModelSetting& setting : Settings) {
        // Zeros are left out, but a resolution of 0 is written, since its only skipped value is
        // INT32_MIN.
        if (setting.Integer ? FCounterResolution == NoDefault : Value(setting) == 0) // -0 counts as zero too
            continue;
        writer.WritePropertyName(setting.Name);
        if (setting.Integer)
            writer.WriteInteger(FCounterResolution);
        else
            writer.WriteFloat(Value(setting));
    }
    if (!Model || Model->Count() == 0)
        return;
    writer.WritePropertyName("Model.Strings");
    writer.WriteListBegin();
    for (int i = 0; i < Model->Count(); ++i)
        writer.WriteString(Model->Strings(i));
    writer.WriteListEnd();
}

void TMathModel::ReadProperty(std::span<const std::string> path, TReader& reader)
{
    const std::string& name = path.front();
    for (const TModelSetting& setting : Settings) {
        if (!SameText(name, setting.Name))
            continue;
        RequireLeaf(path);
        if (setting.Integer)
            SetCounterResolution(reader.ReadInteger());
        else
            this->*setting.Field = reader.ReadFloat();
        return;
    }
    if (SameText(name, "Model"))
        ReadModel(path, reader);
    else
        TComponent::ReadProperty(path, reader);
}

// "Model.Strings" replaces the lines; a record for the list object itself is
// refused, so the document's reference to the editor's lines never changes.
void TMathModel::ReadModel(std::span<const std::string> path, TReader& reader)
{
    // These refusals come before Clear, so a bad path leaves the present lines alone.
    if (path.size() == 1)
        InvalidPropertyValue();
    if (!SameText(path[1], "Strings"))
        PropertyDoesNotExist();
    if (path.size() > 2)
        InvalidPropertyPath();
    if (!Model)
        InvalidPropertyValue();
    reader.ReadListBegin();
    Model->Clear();
    // Asked once here; the default argument would query the system again for every line.
    const uint64_t limit = ModelMemoryLimit();
    uint64_t bytes = 0;
    uint64_t lines = 0;
    while (!reader.EndOfList()) {
        const std::string line = reader.ReadString();
        // One more for the line break: "X: C" and "Y: 1" count as 10 bytes in 2 lines.
        bytes += line.size() + 1;
        try {
            RefuseOversizedModel(bytes, ++lines, limit); // before the editor or the tool builds it
        } catch (const Exception&) {
            Model->Clear(); // nothing of a model too large is kept
            throw;
        }
        Model->Add(line);
    }
}

} // namespace kv
