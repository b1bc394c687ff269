/*
 * Stores a component as a signature, class name, object name, property records and two end
 * markers, and reads that form back into an existing component. Writing and reading must keep the
 * same order, since the leading parts are told apart by position. The component itself writes and
 * applies its records, and Loaded runs only after the whole form has been read.
 */
#include "kvMath/component/ComponentStream.h"

#include "kvMath/component/Component.h"
#include "kvMath/stream/Reader.h"
#include "kvMath/stream/StreamErrors.h"
#include "kvMath/stream/ValueTag.h"
#include "kvMath/stream/Writer.h"

#include <cstring>
#include <vector>

namespace kv {

namespace {

constexpr char Signature[4] = {'T', 'P', 'F', '0'};

std::vector<std::string> SplitPath(const std::string& record)
{
    // Starting with one empty part keeps front() valid even for an empty record; "A.B" gives "A"
    // and "B".
    std::vector<std::string> path(1);
    for (const char c : record) {
        if (c == '.')
            path.emplace_back();
        else
            path.back() += c;
    }
    return path;
}

// The optional prefix of a component: a flags byte and, with flag 2, an integer.
void SkipPrefix(TReader& reader)
{
    // A lower byte is left unread, because it already belongs to the class name.
    if (reader.PeekByte() < 0xF0)
        return;
    if (reader.ReadByte() & 0x02)
        reader.ReadInteger();
}

} // namespace

void WriteComponent(TWriter& writer, const TComponent& component)
{
    writer.WriteBytes(Signature, sizeof Signature);
    writer.WriteShortString(component.ClassName());
    writer.WriteShortString(component.Name());
    component.WriteProperties(writer);
    writer.WriteByte(vaNull); // end of properties
    writer.WriteByte(vaNull); // end of children
}

void ReadComponent(TReader& reader, TComponent& component)
{
    char signature[sizeof Signature];
    reader.ReadBytes(signature, sizeof signature);
    if (std::memcmp(signature, Signature, sizeof Signature) != 0)
        InvalidStreamFormat();
    SkipPrefix(reader);
    reader.ReadShortString(); // any class name is accepted
    // An empty stored name keeps the name the component already has.
    if (std::string name = reader.ReadShortString(); !name.empty())
        component.SetName(name);
    while (!reader.EndOfList()) {
        const std::string record = reader.ReadShortString();
        try {
            component.ReadProperty(SplitPath(record), reader);
        } catch (const EPropertyError& e) {
            // Looked up at the failure, so a name set earlier in this read already appears in the
            // message.
            const std::string owner = component.Name().empty() ? component.ClassName() : component.Name();
            throw EReadError("Error reading " + owner + "." + record + ": " + e.Message());
        }
    }
    reader.ReadByte(); // end of children; child records are not read
    component.Loaded();
}

} // namespace kv
