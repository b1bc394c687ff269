#include "app/document/MathModel.h"

#include "kvMath/core/Names.h"
#include "kvMath/stream/Reader.h"
#include "kvMath/component/ResourceFile.h"
#include "kvMath/stream/StreamErrors.h"
#include "kvMath/stream/Writer.h"

#include <climits>

namespace {

// The float properties in the order the file lists them (CounterResolution
// stands between the second and the third).
struct TFloatProperty {
    const char* Name;
    long double TMathModel::*Field;
};

constexpr TFloatProperty CounterFloats[] = {
    {"CounterStart", &TMathModel::CounterStart},
    {"CounterEnd", &TMathModel::CounterEnd},
};

constexpr TFloatProperty AxisFloats[] = {
    {"XAxisStart", &TMathModel::XAxisStart},
    {"XAxisEnd", &TMathModel::XAxisEnd},
    {"YAxisStart", &TMathModel::YAxisStart},
    {"YAxisEnd", &TMathModel::YAxisEnd},
};

// The integer that stands for "no default value" and is never written.
constexpr int32_t NoDefault = INT32_MIN;

template <std::size_t N>
void WriteFloats(TWriter& writer, const TMathModel& model, const TFloatProperty (&properties)[N])
{
    for (const TFloatProperty& p : properties) {
        if (model.*p.Field == 0) // -0 counts as zero too
            continue;
        writer.WritePropertyName(p.Name);
        writer.WriteFloat(model.*p.Field);
    }
}

} // namespace

void TMathModel::SetCounterResolution(int32_t value)
{
    FCounterResolution = value;
    FCounterResolutionValue = value;
}

void TMathModel::SetFileName(const std::string& path)
{
    FFileName = path;
    if (OnFileNameChange)
        OnFileNameChange(path);
}

void TMathModel::WriteToFile(const std::string& path) const { WriteComponentResFile(path, *this); }

void TMathModel::ReadFromFile(const std::string& path) { ReadComponentResFile(path, *this); }

void TMathModel::ReadFromStream(std::istream& in) { ReadComponentRes(in, *this); }

void TMathModel::WriteProperties(TWriter& writer) const
{
    TComponent::WriteProperties(writer);
    WriteFloats(writer, *this, CounterFloats);
    if (FCounterResolution != NoDefault) {
        writer.WritePropertyName("CounterResolution");
        writer.WriteInteger(FCounterResolution);
    }
    WriteFloats(writer, *this, AxisFloats);
    if (!Model || Model->Count() == 0)
        return;
    writer.WritePropertyName("Model.Strings");
    writer.WriteListBegin();
    for (int i = 0; i < Model->Count(); ++i)
        writer.WriteString(Model->Strings(i));
    writer.WriteListEnd();
}

long double* TMathModel::FloatProperty(const std::string& name)
{
    for (const TFloatProperty& p : CounterFloats) {
        if (SameText(name, p.Name))
            return &(this->*p.Field);
    }
    for (const TFloatProperty& p : AxisFloats) {
        if (SameText(name, p.Name))
            return &(this->*p.Field);
    }
    return nullptr;
}

void TMathModel::ReadProperty(std::span<const std::string> path, TReader& reader)
{
    const std::string& name = path.front();
    if (long double* field = FloatProperty(name)) {
        RequireLeaf(path);
        *field = reader.ReadFloat();
    } else if (SameText(name, "CounterResolution")) {
        RequireLeaf(path);
        SetCounterResolution(reader.ReadInteger());
    } else if (SameText(name, "Model")) {
        ReadModel(path, reader);
    } else {
        TComponent::ReadProperty(path, reader);
    }
}

// "Model.Strings" replaces the lines; a record for the list object itself is
// refused, so the document's reference to the editor's lines never changes.
void TMathModel::ReadModel(std::span<const std::string> path, TReader& reader)
{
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
    while (!reader.EndOfList())
        Model->Add(reader.ReadString());
}
