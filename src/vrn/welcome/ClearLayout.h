#pragma once

class QLayout;

namespace Morvanth::Vrn::Welcome {

// Takes every item out of the layout and deletes it, nested layouts emptied the same way; the widgets
// are deleted too when in_bDeleteWidgets is set, otherwise they stay with their parent.
void clearLayout(QLayout* in_pLayout, bool in_bDeleteWidgets);

} // namespace Morvanth::Vrn::Welcome
