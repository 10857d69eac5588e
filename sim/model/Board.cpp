/*
 * Moves a board between memory and two XML elements, one for its description and one for its
 * state, and finds its cores by URI or by name. The description comes first: readDescription()
 * rebuilds the list of cores, and readState() then overlays values on cores that are already in
 * it. The enum helpers work in pairs, one writing the text that the other reads back, and text
 * they do not know falls back to a default instead of failing. Nothing here locks or opens files,
 * so callers that share a board must order their access themselves.
 */
#include "Board.h"

#include "DeviceUri.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cstdlib>

namespace Sim {

namespace {

const char* powerText(Power in_nPower)
{
    switch (in_nPower) {
    case Power::Off: return "off";
    case Power::Asleep: return "asleep";
    default: return "on";
    }
}

// A missing attribute and an unknown word both give On. The null test comes first because a
// std::string cannot be built from a null pointer.
Power powerValue(const char* in_pText)
{
    const std::string cText = in_pText ? in_pText : "on";
    return cText == "off" ? Power::Off : cText == "asleep" ? Power::Asleep : Power::On;
}

const char* runText(RunState in_nRun)
{
    switch (in_nRun) {
    case RunState::Running: return "running";
    case RunState::Waiting: return "waiting";
    default: return "halted";
    }
}

// Unknown or missing text gives Halted, so a damaged state file does not set a core running.
RunState runValue(const char* in_pText)
{
    const std::string cText = in_pText ? in_pText : "halted";
    return cText == "running" ? RunState::Running : cText == "waiting" ? RunState::Waiting : RunState::Halted;
}

// The default applies only when the attribute is absent. Text other than "yes" is false even where
// the default is true: lockKnown="true" reads as false.
bool flag(const tinyxml2::XMLElement* in_pElement, const char* in_pName, bool in_bDefault)
{
    const char* pText = in_pElement->Attribute(in_pName);
    return pText ? std::string(pText) == "yes" : in_bDefault;
}

const char* yesNo(bool in_bValue)
{
    return in_bValue ? "yes" : "no";
}

// Accepts a null element, so callers can pass the result of FirstChildElement() directly. Base 0
// lets the prefix choose the radix: "16" and "0x10" both give 16, while "010" gives 8.
uint32_t number(const tinyxml2::XMLElement* in_pElement, const char* in_pName)
{
    const char* pText = in_pElement ? in_pElement->Attribute(in_pName) : nullptr;
    return pText ? uint32_t(std::strtoul(pText, nullptr, 0)) : 0;
}

} // namespace

std::string Board::deviceUri() const
{
    return DeviceUri::device(name);
}

// With singleCoreUri set, the core's own name plays no part and each core gets the same URI, so
// findCore() answers with the first core.
std::string Board::coreUri(const Core& in_cCore) const
{
    return singleCoreUri ? deviceUri() : DeviceUri::core(name, in_cCore.name);
}

// The pointer points into the cores vector, so it is valid only until that vector is changed, for
// example by readDescription().
Core* Board::findCore(const std::string& in_cUri)
{
    for (Core& cCore : cores)
        if (coreUri(cCore) == in_cUri)
            return &cCore;
    return nullptr;
}

const Core* Board::findCore(const std::string& in_cUri) const
{
    // The search changes nothing in the board, so the const version can share it through the cast.
    return const_cast<Board*>(this)->findCore(in_cUri);
}

uint32_t Board::supportedOptions() const
{
    if (supported)
        return supported;
    // Without reset the derived mask is 0x0E; with resetSupported it becomes 0x1E. A nonzero value
    // from the description replaces the whole mask, including the reset bit.
    return 0x02 | 0x04 | 0x08 | (resetSupported ? 0x10 : 0);
}

// The order of the tests sets the priority: power hides suspension, and suspension hides missing
// run control. A core that is both off and suspended reports 1, not 2.
int Board::controlState(const Core& in_cCore)
{
    if (in_cCore.power == Power::Off)
        return 1;
    if (in_cCore.power == Power::Asleep)
        return 3;
    if (in_cCore.suspended)
        return 2;
    return in_cCore.control ? 0 : 4;
}

int Board::coreIndex(const std::string& in_cName) const
{
    for (size_t i = 0; i < cores.size(); ++i)
        if (cores[i].name == in_cName)
            return int(i);
    return -1;
}

// Type, slot counts and rate keep their present value when their attribute is absent, so pass a
// fresh Board to get the defaults instead of leftovers from an earlier read.
void Board::readDescription(const tinyxml2::XMLElement* in_pBoard)
{
    name = in_pBoard->Attribute("name") ? in_pBoard->Attribute("name") : "";
    // Falls back to the name, which therefore has to be read first.
    description = in_pBoard->Attribute("description") ? in_pBoard->Attribute("description") : name;
    if (in_pBoard->Attribute("type"))
        type = in_pBoard->Attribute("type");
    resetSupported = flag(in_pBoard, "reset", false);
    singleCoreUri = flag(in_pBoard, "singleCoreUri", false);
    handshakeFails = flag(in_pBoard, "handshakeFails", false);
    lockKnown = flag(in_pBoard, "lockKnown", true);
    locked = flag(in_pBoard, "locked", false);
    const tinyxml2::XMLElement* pOptions = in_pBoard->FirstChildElement("options");
    // A missing options element gives 0 here, which makes supportedOptions() derive the mask.
    supported = number(pOptions, "supported");
    defaults = number(pOptions, "defaults");
    const tinyxml2::XMLElement* pSlots = in_pBoard->FirstChildElement("breakpoints");
    // The attribute is tested separately because 0 is a valid count: program="0" means no slots,
    // while an absent attribute keeps the current number.
    programSlots = pSlots && pSlots->Attribute("program") ? number(pSlots, "program") : programSlots;
    dataSlots = pSlots && pSlots->Attribute("data") ? number(pSlots, "data") : dataSlots;
    // The lower bound of 1 also catches text that holds no number, which number() turns into 0.
    rate = in_pBoard->Attribute("rate") ? std::max(1u, number(in_pBoard, "rate")) : rate;
    memory.read(in_pBoard);
    // Without this, a second read into the same board would append its cores to the old ones.
    cores.clear();
    for (const tinyxml2::XMLElement* pCore = in_pBoard->FirstChildElement("core"); pCore;
         pCore = pCore->NextSiblingElement("core")) {
        Core cCore;
        cCore.name = pCore->Attribute("name") ? pCore->Attribute("name") : "";
        cCore.power = powerValue(pCore->Attribute("power"));
        cCore.control = flag(pCore, "control", true);
        cores.push_back(cCore);
    }
}

// Expects a new, empty element: the child elements are added, not replaced, so writing twice into
// one element would list each core twice.
void Board::writeDescription(tinyxml2::XMLElement* in_pBoard) const
{
    in_pBoard->SetAttribute("name", name.c_str());
    in_pBoard->SetAttribute("description", description.c_str());
    in_pBoard->SetAttribute("type", type.c_str());
    in_pBoard->SetAttribute("reset", yesNo(resetSupported));
    in_pBoard->SetAttribute("singleCoreUri", yesNo(singleCoreUri));
    in_pBoard->SetAttribute("handshakeFails", yesNo(handshakeFails));
    in_pBoard->SetAttribute("lockKnown", yesNo(lockKnown));
    in_pBoard->SetAttribute("locked", yesNo(locked));
    tinyxml2::XMLElement* pOptions = in_pBoard->InsertNewChildElement("options");
    pOptions->SetAttribute("supported", supported);
    pOptions->SetAttribute("defaults", defaults);
    in_pBoard->SetAttribute("rate", rate);
    tinyxml2::XMLElement* pSlots = in_pBoard->InsertNewChildElement("breakpoints");
    pSlots->SetAttribute("program", programSlots);
    pSlots->SetAttribute("data", dataSlots);
    memory.write(in_pBoard);
    // Suspension, run state and the power-off count are left out because they belong to the state
    // element.
    for (const Core& cCore : cores) {
        tinyxml2::XMLElement* pCore = in_pBoard->InsertNewChildElement("core");
        pCore->SetAttribute("name", cCore.name.c_str());
        pCore->SetAttribute("power", powerText(cCore.power));
        pCore->SetAttribute("control", yesNo(cCore.control));
    }
}

// The lock flag falls back to the value from the description; the other board fields fall back to
// fixed defaults.
void Board::readState(const tinyxml2::XMLElement* in_pState)
{
    locked = flag(in_pState, "locked", locked);
    owner = in_pState->Int64Attribute("owner", 0);
    linkDown = flag(in_pState, "linkDown", false);
    linkHeld = flag(in_pState, "linkHeld", false);
    serial = in_pState->Unsigned64Attribute("serial", 0);
    for (const tinyxml2::XMLElement* pCore = in_pState->FirstChildElement("core"); pCore;
         pCore = pCore->NextSiblingElement("core")) {
        const char* pName = pCore->Attribute("name");
        // Cores are matched by name, not position. An entry with an unknown or missing name is
        // ignored, and a core without an entry keeps what the description gave it.
        for (Core& cCore : cores) {
            if (!pName || cCore.name != pName)
                continue;
            cCore.power = powerValue(pCore->Attribute("power"));
            cCore.control = flag(pCore, "control", true);
            cCore.suspended = flag(pCore, "suspended", false);
            cCore.run = runValue(pCore->Attribute("run"));
            cCore.powerOffs = pCore->Unsigned64Attribute("powerOffs", 0);
        }
    }
}

void Board::writeState(tinyxml2::XMLElement* in_pState) const
{
    in_pState->SetAttribute("locked", yesNo(locked));
    // The cast selects the 64-bit overload on platforms where long is a different type, matching
    // the Int64Attribute() call in readState().
    in_pState->SetAttribute("owner", int64_t(owner));
    in_pState->SetAttribute("linkDown", yesNo(linkDown));
    in_pState->SetAttribute("linkHeld", yesNo(linkHeld));
    in_pState->SetAttribute("serial", serial);
    for (const Core& cCore : cores) {
        tinyxml2::XMLElement* pCore = in_pState->InsertNewChildElement("core");
        pCore->SetAttribute("name", cCore.name.c_str());
        pCore->SetAttribute("power", powerText(cCore.power));
        pCore->SetAttribute("control", yesNo(cCore.control));
        pCore->SetAttribute("suspended", yesNo(cCore.suspended));
        pCore->SetAttribute("run", runText(cCore.run));
        pCore->SetAttribute("powerOffs", cCore.powerOffs);
    }
}

} // namespace Sim
