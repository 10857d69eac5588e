// Merging save of N keyed elements over a file holding the same elements in shuffled
// order, against tinyxml2's plain save of the same document.
#include "common/Document.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Holds nothing but the terminator, so no element names are listed.
const char* const s_keyElements[] = {nullptr};
// Elements are keyed by "name", which is unique among siblings only: "item0" occurs once in every
// group.
const char* const s_keyAttributes[] = {"name", nullptr};

// settings > N/100 groups > 10 items > 10 values: about N keyed elements, four levels deep.
void fill(tinyxml2::XMLDocument& in_cDocument, int in_nCount)
{
    in_cDocument.InsertEndChild(in_cDocument.NewDeclaration());
    tinyxml2::XMLElement* pRoot = in_cDocument.NewElement("settings");
    in_cDocument.InsertEndChild(pRoot);
    // Whole hundreds only: 5000 gives 50 groups, 500 items and 5000 values, 5550 keyed elements in
    // all, while a count below 100 leaves the root empty.
    for (int g = 0; g < in_nCount / 100; ++g) {
        tinyxml2::XMLElement* pGroup = pRoot->InsertNewChildElement("group");
        pGroup->SetAttribute("name", ("group" + std::to_string(g)).c_str());
        for (int i = 0; i < 10; ++i) {
            tinyxml2::XMLElement* pItem = pGroup->InsertNewChildElement("item");
            pItem->SetAttribute("name", ("item" + std::to_string(i)).c_str());
            for (int v = 0; v < 10; ++v) {
                // Values use the same tag as their parent items, so only the name attribute and
                // the depth tell them apart.
                tinyxml2::XMLElement* pValue = pItem->InsertNewChildElement("item");
                pValue->SetAttribute("name", ("value" + std::to_string(v)).c_str());
                // Gives each value a distinct number: group 3, item 4, value 5 becomes 345.
                pValue->SetText(g * 100 + i * 10 + v);
            }
        }
    }
}

// Reorders the children at every level below the document. The pointers are collected first
// because InsertEndChild unlinks a child and appends it again, which would upset a walk along the
// sibling links; appending all of them in vector order leaves them in that order.
void shuffle(tinyxml2::XMLNode* in_pNode, std::mt19937& in_cRandom)
{
    std::vector<tinyxml2::XMLNode*> cChildren;
    for (tinyxml2::XMLNode* pChild = in_pNode->FirstChild(); pChild; pChild = pChild->NextSibling())
        cChildren.push_back(pChild);
    // The document node itself is not an element, so its children keep their order and the
    // declaration stays ahead of the root.
    if (cChildren.size() > 1 && in_pNode->ToElement())
        std::shuffle(cChildren.begin(), cChildren.end(), in_cRandom);
    for (tinyxml2::XMLNode* pChild : cChildren) {
        in_pNode->InsertEndChild(pChild);
        shuffle(pChild, in_cRandom);
    }
}

std::string scratchFile(const char* in_pName)
{
    // The process id keeps runs at the same time out of each other's files.
    const auto cFolder = std::filesystem::temp_directory_path() / ("bench_document." + std::to_string(getpid()));
    std::filesystem::create_directories(cFolder);
    return (cFolder / in_pName).string();
}

void removeScratchFile(const std::string& in_cPath)
{
    // With an error code, a failed removal is ignored instead of throwing.
    std::error_code cError;
    std::filesystem::remove(in_cPath, cError);
    std::filesystem::remove(std::filesystem::path(in_cPath).parent_path(), cError); // when empty
}

void BM_MergingSave(benchmark::State& io_cState)
{
    const int nCount = static_cast<int>(io_cState.range(0));
    Morvanth::XML::Document cDocument(s_keyElements, s_keyAttributes);
    fill(cDocument, nCount);
    tinyxml2::XMLDocument cShuffled;
    // Shuffling works on a copy, so cDocument keeps the order made by fill().
    cDocument.DeepCopy(&cShuffled);
    // The fixed seed repeats the same shuffle whenever the library calls this function again to
    // find its iteration count.
    std::mt19937 cRandom(42);
    shuffle(&cShuffled, cRandom);
    const std::string cPath = scratchFile("merge.xml");
    // Written once, before timing; each later iteration merges over what the previous save left.
    cShuffled.SaveFile(cPath.c_str());

    for (auto _ : io_cState) {
        if (cDocument.SaveFile(cPath.c_str()) != tinyxml2::XML_SUCCESS)
            io_cState.SkipWithError("merging save failed");
    }
    io_cState.SetComplexityN(nCount);
    removeScratchFile(cPath);
}

void BM_OverwriteSave(benchmark::State& io_cState)
{
    const int nCount = static_cast<int>(io_cState.range(0));
    Morvanth::XML::Document cDocument(s_keyElements, s_keyAttributes);
    fill(cDocument, nCount);
    const std::string cPath = scratchFile("overwrite.xml");

    for (auto _ : io_cState) {
        // The second argument is what separates this call from the one in BM_MergingSave; no file
        // is prepared, so the first save creates it.
        if (cDocument.SaveFile(cPath.c_str(), true) != tinyxml2::XML_SUCCESS)
            io_cState.SkipWithError("overwrite save failed");
    }
    io_cState.SetComplexityN(nCount);
    removeScratchFile(cPath);
}

void BM_PlainSave(benchmark::State& io_cState)
{
    const int nCount = static_cast<int>(io_cState.range(0));
    tinyxml2::XMLDocument cDocument;
    fill(cDocument, nCount);
    const std::string cPath = scratchFile("plain.xml");

    for (auto _ : io_cState) {
        if (cDocument.SaveFile(cPath.c_str()) != tinyxml2::XML_SUCCESS)
            io_cState.SkipWithError("plain save failed");
    }
    // Complexity() fits the times against this count.
    io_cState.SetComplexityN(nCount);
    removeScratchFile(cPath);
}

} // namespace

// Each size doubles the last, so linear cost shows as doubled time and quadratic cost as fourfold.
BENCHMARK(BM_MergingSave)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_OverwriteSave)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_PlainSave)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond)->Complexity();

BENCHMARK_MAIN();
