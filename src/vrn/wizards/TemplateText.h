#pragma once

#include "vrn/wizards/TemplateField.h"

#include <QByteArray>
#include <QSet>

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Morvanth::Vrn::Projects::Wizards {

// Field markers ("@@@name[:base|:path][^U|^l]@@@") and repeat blocks ("@@@s^begin@@@ ... @@@s^end[=sep]@@@")
// of template paths and files. Each pass goes over the text once; a file's text is changed in its own bytes
// where the result fits.
class TemplateText
{
public:
    // Deepest expansion of a marker that a replaced value brings in.
    static const int kMaxDepth = 8;

    // The text with every marker of a field that has a value replaced; a marker without value stays. Values
    // that still hold markers after kMaxDepth levels are inserted as they are and named in out_pTooDeep.
    static std::string substitute(std::string_view in_cText, const TemplateFields& in_cValues,
                                  QSet<QString>* out_pTooDeep = nullptr);
    // The same in the text's own bytes, as far as the result does not overtake what is still to be read.
    static void substitute(QByteArray& io_cText, const TemplateFields& in_cValues, QSet<QString>* out_pTooDeep = nullptr);

    // The body of a block for the k-th instance (from 1) of the section; empty when there is no such instance.
    using InstanceText = std::function<bool(const std::string& in_cSection, int in_nInstance, const std::string& in_cBody,
                                            std::string& out_cText)>;
    // Replaces every complete repeat block, found by its begin tag, by its instances joined with the separator;
    // the text outside blocks stays. A text without blocks is left as it is.
    static void expandBlocks(QByteArray& io_cText, const InstanceText& in_cInstance);

    // The names of the markers left in the text, in order.
    static QStringList markerNames(std::string_view in_cText);

private:
    // Marker text to value, for the values of one substitution.
    using ValueCache = std::unordered_map<std::string, std::string>;

    // A complete block, [open, end) of the text, and what replaces it.
    struct Block
    {
        std::size_t open;
        std::size_t end;
        std::string text;
    };
    using Blocks = std::vector<Block>;

    template <typename Text>
    static void substituteInto(std::string_view in_cText, const TemplateFields& in_cValues, int in_nDepth,
                               Text& io_cOut, QSet<QString>* out_pTooDeep, ValueCache& io_cCache);
    static Blocks findBlocks(std::string_view in_cText, const InstanceText& in_cInstance);
    static void replaceBlocks(QByteArray& io_cText, const Blocks& in_cBlocks);
    static std::string markerValue(const std::string& in_cMarker, const TemplateFields& in_cValues);
};

} // namespace Morvanth::Vrn::Projects::Wizards
