/*
 * Shows the memory of one core in a box below the controls for region, address, width and ASCII.
 * The controls exist twice, as a one-row and a two-row form, and a change in one is copied to the
 * other while their signals are off. setCoreName reads the spaces and the memory map of the
 * session and fills both forms, updateMemoryBox passes the choices on, and the box then asks for
 * blocks and reports edits. Region items hold raw pointers into the memory map, so the lists have
 * to be filled again whenever the map is replaced.
 */
#include "debugger/core/MemoryWidget.h"

#include "debugger/engine/SymbolManager.h"
#include "widgets/MemoryBox.h"
#include "widgets/TreeComboBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

#include <cstring>
#include <vector>

namespace Morvanth::Debugger {

namespace {

// Milliseconds. setAddress waits this long too before it moves the box.
const int g_nLayoutDelay = 500;

QLabel* label(const QString& in_cText, int in_nWidth, QWidget* in_pParent)
{
    auto* pLabel = new QLabel(in_cText, in_pParent);
    pLabel->setMinimumSize(in_nWidth, 20);
    pLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return pLabel;
}

QPushButton* button(const QString& in_cIcon, QWidget* in_pParent)
{
    auto* pButton = new QPushButton(in_pParent);
    pButton->setFixedSize(24, 24);
    pButton->setIcon(QIcon(in_cIcon));
    pButton->setStyleSheet(QStringLiteral("background-color: rgb(240, 240, 240);"));
    return pButton;
}

QSpacerItem* gap(int in_nWidth)
{
    // The layout that receives the item through addItem takes ownership of it.
    return new QSpacerItem(in_nWidth, 20, QSizePolicy::Fixed, QSizePolicy::Minimum);
}

QSpacerItem* stretch()
{
    return new QSpacerItem(0, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
}

// "0x" and a hex or a decimal number; false when it does not parse.
bool parseAddress(const QString& in_cText, quint64& out_nAddress)
{
    bool bOk = false;
    // "0x1F" and "31" both give 31, while "1F" fails because without the prefix it is read as
    // decimal. A failed parse leaves 0 in the result.
    out_nAddress = in_cText.startsWith(QLatin1String("0x")) ? in_cText.mid(2).toULongLong(&bOk, 16)
                                                              : in_cText.toULongLong(&bOk, 10);
    return bOk;
}

// Setting the index and the text again would leave the box as it is: same item, same text, the cursor at
// its end, nothing selected, no undo steps, no focus.
bool showsText(const QComboBox& in_cBox, int in_nIndex, const QString& in_cText)
{
    // A box that is not editable has no line edit and never counts as showing the text.
    const QLineEdit* pEdit = in_cBox.lineEdit();
    return pEdit && in_cBox.currentIndex() == in_nIndex && pEdit->text() == in_cText && !pEdit->hasFocus()
           && pEdit->cursorPosition() == in_cText.size() && !pEdit->hasSelectedText() && !pEdit->isModified()
           && !pEdit->isUndoAvailable() && !pEdit->isRedoAvailable();
}

} // namespace

MemoryWidget::MemoryWidget(CoreServices* in_pServices)
    : m_pServices(in_pServices),
      m_cLayoutEvent(QStringLiteral("MemoryWidget::onDelayEventRefresh()"), g_nLayoutDelay, this,
                     &MemoryWidget::onDelayEventRefresh)
{
    auto* pOwnLayout = new QVBoxLayout(this);
    pOwnLayout->setSpacing(0);
    pOwnLayout->setContentsMargins(0, 0, 0, 0);
    auto* pScroll = new QScrollArea(this);
    pScroll->setFrameShape(QFrame::NoFrame);
    pScroll->setWidgetResizable(true);
    auto* pContent = new QWidget;
    pScroll->setWidget(pContent);
    pOwnLayout->addWidget(pScroll);
    // The forms are built without a parent, because the content widget takes them over just below.
    createForm(m_cSingle, false);
    createForm(m_cDouble, true);
    m_cSingle.widget->setParent(pContent);
    m_cDouble.widget->setParent(pContent);
    // Measured while the action buttons still count in the layout; hidden widgets take no room, so
    // this has to come before they are hidden.
    m_nActionMinimumWidth = m_cDouble.widget->minimumSizeHint().width() - m_cDouble.refresh->width() -
                            m_cDouble.action->width();
    m_pMemoryBox = new Widgets::MemoryBox(pContent);
    m_pMemoryBox->setUnavailableText(tr("No Data Available"));
    setActionButtonsVisible(false);
    m_pContentLayout = new QVBoxLayout(pContent);
    m_pContentLayout->setSpacing(0);
    m_pContentLayout->setContentsMargins(0, 0, 0, 0);
    m_pContentLayout->addWidget(m_cSingle.widget);
    m_pContentLayout->addWidget(m_pMemoryBox, 1);
    m_cDouble.widget->hide();
    // Has to be set before the layout event can fire, since onDelayEventRefresh uses the current
    // form without a null check.
    m_pCurrentForm = &m_cSingle;
    m_cLayoutEvent.trigger(true);
    for (Form* pForm : {&m_cSingle, &m_cDouble})
        pForm->widget->setMinimumHeight(pForm->widget->sizeHint().height());
    connectForms();
    connect(m_pMemoryBox, &Widgets::MemoryBox::blockRequest, this, &MemoryWidget::onMemoryBoxBlockRequest);
    connect(m_pMemoryBox, &Widgets::MemoryBox::addressChanged, this, &MemoryWidget::onMemoryBoxAddressChanged);
    connect(m_pMemoryBox, &Widgets::MemoryBox::dataChanged, this, &MemoryWidget::onMemoryBoxDataChanged);
    if (SymbolManager* pSymbols = m_pServices ? m_pServices->symbolManager() : nullptr)
        connect(pSymbols, &SymbolManager::symbolsChanged, this, &MemoryWidget::onSymbolsChanged);
}

MemoryWidget::~MemoryWidget()
{
    // The base destructor moves the focus: no signal of a child may reach this half-destroyed widget then.
    for (QObject* pChild : findChildren<QObject*>())
        disconnect(pChild, nullptr, this, nullptr);
    // Frees the map through the core's API if its session is still the current one.
    releaseMemoryMap();
}

void MemoryWidget::createForm(Form& out_cForm, bool in_bDouble)
{
    // The in_bDouble form moves the address and the ASCII box to a second row. Both of its labels
    // are 50 wide and its address box is 250, the region's minimum, so the rows line up.
    auto* pForm = new QWidget;
    pForm->setWindowTitle(tr("Form"));
    pForm->resize(in_bDouble ? 516 : 662, in_bDouble ? 50 : 26);
    out_cForm.widget = pForm;
    out_cForm.region = new Widgets::TreeComboBox(pForm);
    out_cForm.region->setMinimumWidth(250);
    out_cForm.region->setMaxVisibleItems(10);
    out_cForm.address = new QComboBox(pForm);
    out_cForm.address->setEditable(true);
    out_cForm.address->setInsertPolicy(QComboBox::InsertAlphabetically);
    out_cForm.width = new QComboBox(pForm);
    out_cForm.width->setFixedWidth(40);
    // This placeholder carries no data, so its toInt reports failure. updateMemoryBox and the
    // block methods take that as no width until fillWidths has replaced the list.
    out_cForm.width->addItem(QStringLiteral("---"));
    out_cForm.ascii = new QCheckBox(tr("Ascii"), pForm);
    out_cForm.ascii->setChecked(true);
    out_cForm.refresh = button(QStringLiteral(":/memory/res/refresh.png"), pForm);
    out_cForm.action = button(QStringLiteral(":/memory/res/close.png"), pForm);
    auto* pTop = new QHBoxLayout;
    pTop->setSpacing(0);
    pTop->setContentsMargins(0, 0, 0, 0);
    pTop->setSizeConstraint(QLayout::SetMinimumSize);
    pTop->addWidget(label(tr("Region:"), in_bDouble ? 50 : 40, pForm));
    pTop->addWidget(out_cForm.region);
    pTop->addItem(gap(12));
    if (!in_bDouble) {
        pTop->addWidget(label(tr("Address:"), 50, pForm));
        out_cForm.address->setMinimumWidth(110);
        out_cForm.address->setMaximumWidth(160);
        pTop->addWidget(out_cForm.address);
        pTop->addItem(gap(12));
    }
    pTop->addWidget(label(tr("Width:"), 40, pForm));
    pTop->addWidget(out_cForm.width);
    pTop->addItem(gap(12));
    if (!in_bDouble)
        pTop->addWidget(out_cForm.ascii);
    pTop->addWidget(out_cForm.refresh);
    pTop->addItem(stretch());
    pTop->addWidget(out_cForm.action);
    pTop->addItem(gap(6));
    auto* pRows = new QVBoxLayout(pForm);
    pRows->setSpacing(0);
    pRows->setContentsMargins(0, 0, 0, 0);
    pRows->addLayout(pTop);
    if (in_bDouble) {
        auto* pBottom = new QHBoxLayout;
        pBottom->setSpacing(0);
        pBottom->addWidget(label(tr("Address:"), 50, pForm));
        out_cForm.address->setFixedWidth(250);
        pBottom->addWidget(out_cForm.address);
        pBottom->addItem(gap(12));
        pBottom->addWidget(out_cForm.ascii);
        pBottom->addItem(stretch());
        pRows->addLayout(pBottom);
    } else {
        // The width at which onDelayEventRefresh changes forms. It includes the action button,
        // which is hidden only after this measurement.
        m_nSingleMinimumWidth = pTop->minimumSize().width();
    }
}

void MemoryWidget::connectForm(Form& io_cForm)
{
    // setAddress calls connectForms while the signals may already be connected. Without unique
    // connections a handler would then run twice for one change.
    const auto eUnique = Qt::UniqueConnection;
    connect(io_cForm.action, &QPushButton::clicked, this, &MemoryWidget::onActionClicked, eUnique);
    connect(io_cForm.refresh, &QPushButton::clicked, this, &MemoryWidget::onRefreshClicked, eUnique);
    connect(io_cForm.ascii, &QCheckBox::clicked, this, &MemoryWidget::onAsciiClicked, eUnique);
    connect(io_cForm.region, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &MemoryWidget::onRegionChanged, eUnique);
    connect(io_cForm.address, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &MemoryWidget::onAddressIndexChanged, eUnique);
    connect(io_cForm.width, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &MemoryWidget::onDataTypeIndexChanged, eUnique);
}

void MemoryWidget::disconnectForm(Form& io_cForm)
{
    // Cuts the control off from this widget alone; other receivers, such as a user of
    // actionButtons, stay connected. These pairs do not nest: the first connectForms turns the
    // signals on again, however often they were turned off.
    disconnect(io_cForm.action, nullptr, this, nullptr);
    disconnect(io_cForm.refresh, nullptr, this, nullptr);
    disconnect(io_cForm.ascii, nullptr, this, nullptr);
    disconnect(io_cForm.region, nullptr, this, nullptr);
    disconnect(io_cForm.address, nullptr, this, nullptr);
    disconnect(io_cForm.width, nullptr, this, nullptr);
}

void MemoryWidget::connectForms()
{
    connectForm(m_cSingle);
    connectForm(m_cDouble);
}

void MemoryWidget::disconnectForms()
{
    disconnectForm(m_cSingle);
    disconnectForm(m_cDouble);
}

MemoryWidget::Form& MemoryWidget::otherForm()
{
    return m_pCurrentForm == &m_cSingle ? m_cDouble : m_cSingle;
}

QString MemoryWidget::addressText() const
{
    return m_pCurrentForm ? m_pCurrentForm->address->currentText() : QString();
}

int MemoryWidget::addressSpaceIndex() const
{
    // Gives -1 without a current form, without a selected region, or when the region can no longer
    // be read because its session has changed.
    Bounds cBounds;
    return m_pCurrentForm && bounds(selectedRegion(*m_pCurrentForm), cBounds) ? int(cBounds.space) : -1;
}

void MemoryWidget::refresh(bool in_bReload)
{
    // Comes first so that the box is not refreshed with the lists of a session that has ended.
    followSession();
    m_pMemoryBox->refresh(in_bReload);
}

void MemoryWidget::snapshot()
{
    m_pMemoryBox->snapshotData();
}

QList<QPushButton*> MemoryWidget::actionButtons() const
{
    return {m_cSingle.action, m_cDouble.action};
}

void MemoryWidget::setActionButtonsVisible(bool in_bVisible)
{
    m_cSingle.action->setVisible(in_bVisible);
    m_cDouble.action->setVisible(in_bVisible);
    // Hiding the buttons again leaves this minimum width in place.
    if (in_bVisible)
        setMinimumWidth(m_nActionMinimumWidth);
}

void MemoryWidget::setCoreNameFrom(const MemoryWidget& in_cOther)
{
    setCoreName(in_cOther.m_cCore);
}

void MemoryWidget::updateLayout()
{
    m_pContentLayout->update();
}

void MemoryWidget::resizeEvent(QResizeEvent* in_pEvent)
{
    QWidget::resizeEvent(in_pEvent);
    m_cLayoutEvent.trigger(false);
}

void MemoryWidget::onDelayEventRefresh(const Helper::DelayEvent&)
{
    // Equality already selects the two-row form, because the scroll area does not squeeze its
    // content below the minimum and the box may stop at exactly that width.
    Form* pWanted = m_pMemoryBox->width() <= m_nSingleMinimumWidth ? &m_cDouble : &m_cSingle;
    if (pWanted == m_pCurrentForm)
        return;
    m_pCurrentForm->widget->hide();
    pWanted->widget->show();
    m_pContentLayout->removeWidget(m_pCurrentForm->widget);
    // The box is taken out as well, since addWidget appends: otherwise the new form would end up
    // below the box instead of above it.
    m_pContentLayout->removeWidget(m_pMemoryBox);
    m_pContentLayout->addWidget(pWanted->widget);
    m_pContentLayout->addWidget(m_pMemoryBox, 1);
    m_pContentLayout->update();
    m_pCurrentForm = pWanted;
}

void MemoryWidget::onActionClicked()
{
    emit actionClicked();
}

// ---- core, regions and widths

// A map read from a session that has ended went with it: it is forgotten, not freed.
void MemoryWidget::releaseMemoryMap()
{
    CORE_DEBUG* pApi = nullptr;
    void* pHandle = nullptr;
    // Asks for the core's current handle and frees the map only when that is the handle the map
    // was read with. This needs the old m_cCore and m_pHandle, so neither may be changed before
    // this method is called.
    if (m_cMemoryMap.count && m_pHandle && m_pServices && !m_cCore.empty() &&
        m_pServices->getCoreDebug(m_cCore, &pApi, &pHandle) && pApi && pHandle == m_pHandle)
        pApi->cd_memory_map_free(pHandle, &m_cMemoryMap);
    // The region lists may still hold pointers into the old map. With the count at 0, bounds
    // refuses them before it reads any record.
    m_cMemoryMap = Device::MemoryMap{};
    m_pSpaces = nullptr;
    m_nSpaceCount = 0;
    m_pHandle = nullptr;
}

void* MemoryWidget::sessionHandle() const
{
    CORE_DEBUG* pApi = nullptr;
    void* pHandle = nullptr;
    // An empty core name, missing services or a failed lookup all give null, the same value as a
    // core without a session.
    if (m_cCore.empty() || !m_pServices || !m_pServices->getCoreDebug(m_cCore, &pApi, &pHandle) || !pApi)
        return nullptr;
    return pHandle;
}

void MemoryWidget::followSession()
{
    // The name is copied because setCoreName takes a reference and writes m_cCore, which would
    // otherwise be the same string.
    if (!sameSession())
        setCoreName(std::string(m_cCore));
}

// The same core again is bound anew when its session is not the one the lists were read from.
void MemoryWidget::setCoreName(const std::string& in_cCore)
{
    const bool bSameCore = in_cCore == m_cCore;
    if (bSameCore && sameSession())
        return;
    // Another core drops the remembered place. The same core in a new session stores the place
    // now, before the box is cleared. When the session is still missing on a later call,
    // m_nLastSpace is -1 and the place stored earlier survives until the core is back.
    if (!bSameCore) {
        m_nReturnSpace = -1;
    } else if (m_nLastSpace >= 0) {
        m_nReturnSpace = m_nLastSpace;
        m_nReturnAddress = m_pMemoryBox->address();
    }
    // Must run before m_cCore changes, since the map is freed through the core it was read from.
    releaseMemoryMap();
    m_nLastSpace = -1;
    m_pMemoryBox->showUnavailable();
    m_cCore = in_cCore;
    CORE_DEBUG* pApi = nullptr;
    void* pHandle = nullptr;
    // Without a session the handle, spaces and map stay empty. fillRegions then clears and
    // disables the controls, and updateMemoryBox gives the box a zero region.
    if (!m_cCore.empty() && m_pServices->getCoreDebug(m_cCore, &pApi, &pHandle) && pApi && pHandle) {
        m_pHandle = pHandle;
        if (pApi->cd_address_spaces_list_get(pHandle, &m_pSpaces, &m_nSpaceCount) != 0) {
            m_pSpaces = nullptr;
            m_nSpaceCount = 0;
            m_pServices->reportError(pApi, "MemoryWidget::setCoreName() - cd_address_spaces_list_get()", nullptr);
        }
        if (pApi->cd_memory_map_get(pHandle, &m_cMemoryMap) != 0) {
            // A failed call may have left something in the map, so it is emptied; a count of 0 is
            // what the rest of the code takes as no map.
            m_cMemoryMap = Device::MemoryMap{};
            m_pServices->reportError(pApi, "MemoryWidget::setCoreName() - cd_memory_regions_list_get()", nullptr);
        }
    }
    // The signals stay off while the lists are filled, or every clear and insertion would run the
    // handlers on half-filled forms. One updateMemoryBox afterwards does the work.
    disconnectForms();
    fillRegions(m_cSingle);
    fillRegions(m_cDouble);
    // Needs the filled region lists, because it searches their items for the remembered address.
    returnToPlace();
    connectForms();
    updateMemoryBox();
    emit locationChanged();
}

// The region and address shown when the core's last session ended, when the new one has them.
void MemoryWidget::returnToPlace()
{
    // Searching one form is enough: the items of both forms point to the same region records, so
    // the pointer found selects the region in either of them.
    const Device::MemoryMapRegion* pRegion =
        m_nReturnSpace >= 0 ? findRegion(*m_pCurrentForm, uint32_t(m_nReturnSpace), m_nReturnAddress) : nullptr;
    if (!pRegion)
        return;
    for (Form* pForm : {&m_cSingle, &m_cDouble}) {
        pForm->region->selectData(QVariant(qulonglong(quintptr(pRegion))));
        // The space cannot be null here, since findRegion accepts only regions whose space bounds
        // has checked.
        fillWidths(pForm->width, space(uint32_t(m_nReturnSpace))->wordSize);
        setAddressText(*pForm, m_nReturnAddress);
    }
    // The place is used up, so it is not restored a second time.
    m_nReturnSpace = -1;
}

const Device::AddressSpace* MemoryWidget::space(uint32_t in_nIndex) const
{
    // Null when no list was read or the index lies past its end. Callers may skip the check after
    // a successful bounds, which has made it already.
    return m_pSpaces && in_nIndex < m_nSpaceCount ? &m_pSpaces[in_nIndex] : nullptr;
}

void MemoryWidget::fillRegions(Form& io_cForm)
{
    io_cForm.region->clear();
    // Without a map the controls are disabled and the method ends with an empty region list; the
    // address and width boxes keep their contents.
    const bool bEnabled = m_cMemoryMap.count > 0;
    for (QWidget* pWidget : std::initializer_list<QWidget*>{io_cForm.region, io_cForm.address, io_cForm.width,
                                                            io_cForm.ascii, io_cForm.refresh})
        pWidget->setEnabled(bEnabled);
    if (!bEnabled)
        return;
    QList<QPair<QString, QVariant>> cItems;
    // Block i of the map belongs to address space i. The loop ends at the smaller count, so
    // neither array is read past its end.
    for (uint32_t i = 0; i < m_nSpaceCount && i < m_cMemoryMap.count; ++i) {
        const Device::MemoryMapBlock& cBlock = m_cMemoryMap.blocks[i];
        for (uint32_t j = 0; j < cBlock.count; ++j) {
            const Device::MemoryMapRegion* pRegion = &cBlock.regions[j];
            // The '@' joins space and region and is handed to setItems below, so it is removed
            // from the region's own name: space "P" with region "A@B" becomes "P@AB".
            const QString cText = QString::fromLatin1(m_pSpaces[i].name) + QLatin1Char('@') +
                                  QString::fromLatin1(pRegion->name).remove(QLatin1Char('@'));
            // The pointer is stored as a number and is valid as long as the map is. It also serves
            // as the key by which selectData finds the region.
            cItems.append({cText, QVariant(qulonglong(quintptr(pRegion)))});
        }
    }
    io_cForm.region->setItems(cItems, QLatin1Char('@'));
    Bounds cBounds;
    if (!cItems.isEmpty() && bounds(selectedRegion(io_cForm), cBounds) && space(cBounds.space)) {
        // The address text takes its number of digits from the selected region's space, so this
        // works only after setItems.
        setAddressText(io_cForm, cBounds.first);
        fillWidths(io_cForm.width, space(cBounds.space)->wordSize);
    }
}

void MemoryWidget::fillWidths(QComboBox* io_pBox, uint32_t in_nWordSize)
{
    // Read before clear, which would lose it. Word size 4 offers 8, 16 and 32, size 3 offers 8 and
    // 24, size 2 offers 8 and 16, and other sizes just 8. The old width is kept if it is on the
    // new list, otherwise the last and widest is taken: going from 32 to word size 2 selects 16.
    const QString cOld = io_pBox->currentText();
    io_pBox->clear();
    io_pBox->addItem(QStringLiteral("8"), 1);
    if (in_nWordSize == 2) {
        io_pBox->addItem(QStringLiteral("16"), 2);
    } else if (in_nWordSize == 3) {
        io_pBox->addItem(QStringLiteral("24"), 3);
    } else if (in_nWordSize == 4) {
        io_pBox->addItem(QStringLiteral("16"), 2);
        io_pBox->addItem(QStringLiteral("32"), 4);
    }
    const int nIndex = io_pBox->findText(cOld, Qt::MatchExactly | Qt::MatchCaseSensitive);
    io_pBox->setCurrentIndex(nIndex >= 0 ? nIndex : io_pBox->count() - 1);
}

const Device::MemoryMapRegion* MemoryWidget::selectedRegion(const Form& in_cForm) const
{
    // An entry without data stands for no region and gives null.
    const QVariant cData = in_cForm.region->currentData(Qt::UserRole);
    return cData.isValid() ? reinterpret_cast<const Device::MemoryMapRegion*>(quintptr(cData.toULongLong())) : nullptr;
}

// Turns a region's first and last address into numbers and finds its space. On success the space
// index is valid for both the space list and the map, so callers use space() without a null check.
// On failure the result may be partly written and must not be used.
bool MemoryWidget::bounds(const Device::MemoryMapRegion* in_pRegion, Bounds& out_cBounds) const
{
    uint32_t nLastSpace = 0;
    // Region records of an ended session are never read.
    return in_pRegion && m_cMemoryMap.count && sameSession() &&
           m_pServices->getAddressValue(m_cCore, in_pRegion->first, &out_cBounds.first, &out_cBounds.space) &&
           m_pServices->getAddressValue(m_cCore, in_pRegion->last, &out_cBounds.last, &nLastSpace) &&
           space(out_cBounds.space) && out_cBounds.space < m_cMemoryMap.count;
}

const Device::MemoryMapRegion* MemoryWidget::findRegion(const Form& in_cForm, uint32_t in_nSpace,
                                                        quint64 in_nAddress) const
{
    for (int i = 0; i < in_cForm.region->count(); ++i) {
        const QVariant cData = in_cForm.region->itemData(i, Qt::UserRole);
        if (!cData.isValid())
            continue;
        const auto* pRegion = reinterpret_cast<const Device::MemoryMapRegion*>(quintptr(cData.toULongLong()));
        Bounds cBounds;
        // Both ends belong to the region. If regions overlap, the one that comes first in the list
        // is returned.
        if (bounds(pRegion, cBounds) && cBounds.space == in_nSpace && in_nAddress >= cBounds.first &&
            in_nAddress <= cBounds.last)
            return pRegion;
    }
    return nullptr;
}

void MemoryWidget::setAddressText(Form& io_cForm, quint64 in_nAddress)
{
    Bounds cBounds;
    if (!bounds(selectedRegion(io_cForm), cBounds))
        return;
    // The index is set first, because changing it replaces the edit text; a text that is not in
    // the list gives -1 and is then written by setEditText. A box that already shows the text is
    // left alone, but locationChanged is emitted in either case.
    const QString cText = formatAddress(in_nAddress, cBounds.space);
    const int nIndex = io_cForm.address->findText(cText, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (!showsText(*io_cForm.address, nIndex, cText)) {
        io_cForm.address->setCurrentIndex(nIndex);
        io_cForm.address->setEditText(cText);
    }
    emit locationChanged();
}

QString MemoryWidget::formatAddress(quint64 in_nAddress, uint32_t in_nSpace) const
{
    // Two hex digits for each address byte: with an address size of 4, 0x1000 becomes 0x00001000.
    // The space index must be valid, as it is after a successful bounds.
    return tr("0x%1").arg(in_nAddress, int(2 * space(in_nSpace)->addressSize), 16, QLatin1Char('0'));
}

// A typed address that no region of the space holds is not dropped without a word: the message goes to the
// system information and beside the address box.
void MemoryWidget::explainStart(const QString& in_cTyped, bool in_bAddress, const Bounds& in_cBounds)
{
    const QString cSpace = QString::fromLatin1(space(in_cBounds.space)->name);
    // Both texts go into one arg call, which fills the places in a single pass. A "%2" typed by
    // the user is therefore not taken for a placeholder.
    const QString cWhy = in_bAddress
                             ? tr("%1 is not within any of the regions of the address space %2").arg(in_cTyped, cSpace)
                             : tr("\"%1\" is not an address").arg(in_cTyped);
    const QString cText = tr("Memory: %1; the region is shown from its first address, %2.")
                              .arg(cWhy, formatAddress(in_cBounds.first, in_cBounds.space));
    m_pServices->reportSystemInfo(cText.toStdString());
    QComboBox* pBox = m_pCurrentForm->address;
    // The paragraph tag makes the tip rich text, so a long message wraps. The message contains
    // what the user typed and is escaped to be shown literally.
    QToolTip::showText(pBox->mapToGlobal(QPoint(0, pBox->height())),
                       QStringLiteral("<p>%1</p>").arg(cText.toHtmlEscaped()), pBox);
}

void MemoryWidget::removeAddressItem(const QString& in_cText)
{
    for (Form* pForm : {&m_cSingle, &m_cDouble}) {
        const int nIndex = pForm->address->findText(in_cText, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (nIndex < 0)
            continue;
        pForm->address->removeItem(nIndex);
        // Selects the item that moved up into the gap, or the new last one: removing index 2 of
        // three items selects index 1. An emptied list gives -1.
        pForm->address->setCurrentIndex(qMin(nIndex, pForm->address->count() - 1));
    }
}

// ---- the user's choices

void MemoryWidget::onAddressIndexChanged(int in_nIndex)
{
    // The signal can come from either form, so the sender tells whose list the index belongs to.
    if (auto* pBox = qobject_cast<QComboBox*>(sender()))
        onAddressChanged(pBox->itemText(in_nIndex));
}

void MemoryWidget::onAddressChanged(const QString& in_cAddress)
{
    if (!m_cMemoryMap.count)
        return;
    // From here on texts, items and regions change in both forms. Each way out below must call
    // connectForms, or the controls stop responding.
    disconnectForms();
    quint64 nAddress = 0;
    const bool bParsed = parseAddress(in_cAddress, nAddress);
    if (!bParsed) {
        // Text that cannot be parsed is looked up as address 0. The message below appears only if
        // no region of the space holds 0 either.
        nAddress = 0;
        removeAddressItem(in_cAddress);
    }
    CORE_DEBUG* pApi = nullptr;
    void* pHandle = nullptr;
    Bounds cBounds;
    if (!m_pServices->getCoreDebug(m_cCore, &pApi, &pHandle) || !pApi || !pHandle ||
        !bounds(selectedRegion(*m_pCurrentForm), cBounds)) {
        connectForms();
        return;
    }
    // With the region 0x1000 to 0x1FFF selected, 0x2500 moves both forms to the region of the same
    // space that holds it. If there is none, the message is shown and the address becomes 0x1000.
    // The width lists can stay, since the space and so its word size do not change.
    if (nAddress < cBounds.first || nAddress > cBounds.last) {
        if (const Device::MemoryMapRegion* pRegion = findRegion(*m_pCurrentForm, cBounds.space, nAddress)) {
            m_cSingle.region->selectData(QVariant(qulonglong(quintptr(pRegion))));
            m_cDouble.region->selectData(QVariant(qulonglong(quintptr(pRegion))));
        } else {
            explainStart(bParsed ? formatAddress(nAddress, cBounds.space) : in_cAddress, bParsed, cBounds);
            nAddress = cBounds.first;
        }
    }
    setAddressText(m_cSingle, nAddress);
    setAddressText(m_cDouble, nAddress);
    // Both forms keep the same history: the box typed in has the typed text already, the other one not.
    const QString cShown = addressText();
    // The history keeps the formatted text: with an address size of 4, a typed "256" is shown as
    // 0x00000100 and the item "256" is removed.
    if (cShown != in_cAddress)
        removeAddressItem(in_cAddress);
    for (Form* pForm : {&m_cSingle, &m_cDouble}) {
        if (pForm->address->findText(cShown, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
            pForm->address->addItem(cShown);
        // Adding and removing items can change the edit text, so it is written once more at the
        // end.
        pForm->address->setEditText(cShown);
    }
    connectForms();
    quint64 nShown = 0;
    // The box is updated only if the address differs from the one it already has.
    if (parseAddress(addressText(), nShown) && nShown != m_pMemoryBox->address()) {
        updateMemoryBox();
        emit locationChanged();
    }
}

void MemoryWidget::onRegionChanged(int)
{
    const Device::MemoryMapRegion* pRegion = m_pCurrentForm ? selectedRegion(*m_pCurrentForm) : nullptr;
    if (!m_pSpaces || !pRegion)
        return;
    disconnectForms();
    // Copied while the signals are off; otherwise the other form's change would call this handler
    // again.
    otherForm().region->selectData(QVariant(qulonglong(quintptr(pRegion))));
    Bounds cBounds;
    if (bounds(pRegion, cBounds)) {
        fillWidths(m_cSingle.width, space(cBounds.space)->wordSize);
        fillWidths(m_cDouble.width, space(cBounds.space)->wordSize);
    }
    connectForms();
    updateMemoryBox();
    emit locationChanged();
}

void MemoryWidget::onDataTypeIndexChanged(int in_nIndex)
{
    disconnectForms();
    // The index can be copied as it is, because both width lists are filled for the same space.
    otherForm().width->setCurrentIndex(in_nIndex);
    connectForms();
    updateMemoryBox();
}

void MemoryWidget::onAsciiClicked(bool in_bChecked)
{
    disconnectForms();
    otherForm().ascii->setChecked(in_bChecked);
    connectForms();
    updateMemoryBox();
}

void MemoryWidget::onMemoryBoxAddressChanged()
{
    // The new address comes from the box itself. With the signals on, writing it into the forms
    // could send it back through onAddressChanged.
    disconnectForms();
    setAddressText(m_cSingle, m_pMemoryBox->address());
    setAddressText(m_cDouble, m_pMemoryBox->address());
    connectForms();
}

void MemoryWidget::updateMemoryBox()
{
    if (!m_pCurrentForm || !m_pSpaces) {
        m_pMemoryBox->setRegion(0, 0, 0, 0, 0);
        return;
    }
    Bounds cBounds;
    const Device::MemoryMapRegion* pRegion = selectedRegion(*m_pCurrentForm);
    if (!bounds(pRegion, cBounds))
        return;
    // setRegion is not told the space, and two spaces can have the same bounds, so a zero region
    // in between marks the change. setCoreName also reads m_nLastSpace to remember the place after
    // a session ends.
    if (int(cBounds.space) != m_nLastSpace) {
        m_pMemoryBox->setRegion(0, 0, 0, 0, 0);
        m_nLastSpace = int(cBounds.space);
    }
    bool bNumeric = false;
    const int nWidth = m_pCurrentForm->width->currentData().toInt(&bNumeric);
    // The placeholder width has no number, and without one the box keeps its present settings.
    if (!bNumeric)
        return;
    quint64 nStart = 0;
    const QString cText = m_pCurrentForm->address->currentText();
    bool bOk = cText.startsWith(QLatin1String("0x"));
    if (bOk)
        nStart = cText.mid(2).toULongLong(&bOk, 16);
    // An address left over from another region falls back to the first address: with 0x2000 to
    // 0x2FFF selected, the text 0x1800 starts the box at 0x2000.
    if (!bOk || nStart < cBounds.first || nStart > cBounds.last)
        nStart = cBounds.first;
    const Device::AddressSpace* pSpace = space(cBounds.space);
    // A region with bit value 8 set in its flags cannot be edited in the box.
    m_pMemoryBox->setReadOnly(pRegion->flags & 8);
    m_pMemoryBox->setAsciiVisible(m_pCurrentForm->ascii->isChecked());
    // Blocks are read at the group width, each group as a host value: the groups stand in memory order in
    // the buffer whatever the space's byte order.
    m_pMemoryBox->setWidth(uchar(nWidth), false);
    m_pMemoryBox->setRegion(cBounds.first, cBounds.last, uchar(pSpace->addressSize), uchar(pSpace->wordSize),
                            uchar(pSpace->unitSize));
    m_pMemoryBox->setAddress(nStart);
}

// ---- reading and writing

quint64 MemoryWidget::groupBytes(int in_nWidth)
{
    // A 24-bit group occupies four bytes in the buffer, just as it is read and written with the
    // 32-bit calls. Widths 1, 2 and 4 are their own size.
    return in_nWidth == 3 ? 4 : quint64(in_nWidth);
}

quint64 MemoryWidget::unitBytes(uint32_t in_nUnitSize)
{
    return in_nUnitSize == 3 ? 4 : in_nUnitSize;
}

void MemoryWidget::onMemoryBoxBlockRequest(qulonglong in_nFrom, qulonglong in_nTo)
{
    CORE_DEBUG* pApi = nullptr;
    void* pHandle = nullptr;
    Bounds cBounds;
    bool bNumeric = false;
    const int nWidth = m_pCurrentForm ? m_pCurrentForm->width->currentData().toInt(&bNumeric) : 0;
    if (!sameSession()) {
        // Not while the box draws: the core is read again once the drawing is over.
        QTimer::singleShot(0, this, &MemoryWidget::followSession);
        return;
    }
    if (!m_pSpaces || !m_pServices->getCoreDebug(m_cCore, &pApi, &pHandle) || !pApi || !pHandle || !bNumeric ||
        nWidth < 1 || !bounds(selectedRegion(*m_pCurrentForm), cBounds))
        return;
    // The request is cut to the region. One for 0x0 to 0xF in a region that starts at 0x100 ends
    // with nTo below nFrom and is dropped further down.
    quint64 nFrom = qMax(quint64(in_nFrom), quint64(cBounds.first));
    quint64 nTo = in_nTo;
    // A request that starts behind the region is moved to its beginning with the same length:
    // 0x400 to 0x43F in the region 0x100 to 0x1FF becomes 0x100 to 0x13F.
    if (cBounds.last < nFrom) {
        nFrom = cBounds.first;
        nTo = cBounds.first + (in_nTo - in_nFrom);
    }
    nTo = qMin(nTo, quint64(cBounds.last));
    if (nTo < nFrom)
        return;
    const quint64 nGroup = groupBytes(nWidth);
    // The length in bytes is rounded up to whole groups and then to a multiple of 4. Five one-byte
    // addresses at width 2 give 5, then 6, then 8 bytes, which are read as four 16-bit values. The
    // read can thus reach past nTo, while the block still states nTo as its end.
    quint64 nLength = (nTo - nFrom + 1) * unitBytes(space(cBounds.space)->unitSize);
    nLength = (nLength + nGroup - 1) / nGroup * nGroup;
    nLength = (nLength + 3) / 4 * 4;
    std::vector<char> cBuffer(nLength, 0);
    Widgets::MemoryBox::DataBlock cBlock;
    cBlock.from = nFrom;
    cBlock.to = nTo;
    cBlock.length = nLength;
    // A protected core is not read at all; the box gets a block marked as an error instead.
    if (m_pServices->isCoreProtected(m_cCore)) {
        cBlock.error = true;
    } else {
        const int nBits = nWidth == 1 ? 8 : nWidth == 2 ? 16 : 32;
        const void* pAddress = nullptr;
        int nResult = pApi->cd_create_logical_address(pHandle, nFrom, 0, cBounds.space, &pAddress);
        if (nResult == 0) {
            auto* pBytes = reinterpret_cast<uint8_t*>(cBuffer.data());
            const uint32_t nCount = uint32_t(nLength * 8 / nBits);
            nResult = nBits == 8    ? pApi->cd_read_block8(pHandle, pAddress, pBytes, nCount)
                      : nBits == 16 ? pApi->cd_read_block16(pHandle, pAddress, reinterpret_cast<uint16_t*>(pBytes), nCount)
                                    : pApi->cd_read_block32(pHandle, pAddress, reinterpret_cast<uint32_t*>(pBytes), nCount);
            // Freed whether or not the read succeeded, but only if the address was created.
            pApi->cd_free_logical_address(pAddress);
        }
        if (nResult != 0) {
            m_pServices->reportError(pApi, QStringLiteral("cd_read_block%1").arg(nBits).toStdString(), nullptr);
            cBlock.error = true;
        }
    }
    // The block borrows the memory of cBuffer, which ends with this method, so the pointer is
    // taken out again after setBlock.
    cBlock.data = cBuffer.data();
    m_pMemoryBox->setBlock(cBlock);
    cBlock.data = nullptr;
}

// Only blocks that reached the core are committed: a failed one stays pending and marked. A block is
// written in whole groups and units of its own bytes, never past them.
void MemoryWidget::applyChanges()
{
    // m_pSpaces is tested first: it is set only by a session obtained through the services, so
    // m_pServices is valid behind it.
    if (!m_pSpaces || m_pServices->isCoreProtected(m_cCore))
        return;
    QList<Widgets::MemoryBox::DataBlock> cBlocks;
    if (!m_pMemoryBox->changedBlocks(cBlocks))
        return;
    CORE_DEBUG* pApi = nullptr;
    void* pHandle = nullptr;
    Bounds cBounds;
    bool bNumeric = false;
    const int nWidth = m_pCurrentForm ? m_pCurrentForm->width->currentData().toInt(&bNumeric) : 0;
    if (!m_pServices->getCoreDebug(m_cCore, &pApi, &pHandle) || !pApi || !pHandle || !bNumeric || nWidth < 1 ||
        !bounds(selectedRegion(*m_pCurrentForm), cBounds))
        return;
    const quint64 nGroup = groupBytes(nWidth);
    const quint64 nUnit = unitBytes(space(cBounds.space)->unitSize);
    const int nBits = nWidth == 1 ? 8 : nWidth == 2 ? 16 : 32;
    QList<Widgets::MemoryBox::DataBlock> cWritten;
    for (const Widgets::MemoryBox::DataBlock& cBlock : qAsConst(cBlocks)) {
        // Rounding can only enlarge the length, so a block passes just when it is already whole
        // groups and units. At width 2 a block of 3 bytes rounds to 4 and is skipped, while one of
        // 4 bytes is written as two 16-bit values.
        quint64 nLength = (cBlock.length + nGroup - 1) / nGroup * nGroup;
        nLength = nUnit ? (nLength + nUnit - 1) / nUnit * nUnit : nLength;
        if (nLength > cBlock.length) {
            m_pServices->reportError(pApi, QStringLiteral("cd_write_block%1 - the edit at %2 is not whole groups")
                                               .arg(nBits).arg(cBlock.from).toStdString(), nullptr);
            // The block is not added to cWritten and stays pending, while the remaining blocks
            // still get their turn.
            continue;
        }
        const void* pAddress = nullptr;
        if (pApi->cd_create_logical_address(pHandle, cBlock.from, 0, cBounds.space, &pAddress) != 0) {
            m_pServices->reportError(
                pApi, tr("cd_create_logical_address - unable to create address %1").arg(cBlock.from).toStdString(),
                nullptr);
            continue;
        }
        const auto* pBytes = reinterpret_cast<const uint8_t*>(cBlock.data);
        const uint32_t nCount = uint32_t(nLength * 8 / nBits);
        const int nResult =
            nBits == 8    ? pApi->cd_write_block8(pHandle, pAddress, pBytes, nCount)
            : nBits == 16 ? pApi->cd_write_block16(pHandle, pAddress, reinterpret_cast<const uint16_t*>(pBytes), nCount)
                          : pApi->cd_write_block32(pHandle, pAddress, reinterpret_cast<const uint32_t*>(pBytes), nCount);
        pApi->cd_free_logical_address(pAddress);
        if (nResult != 0)
            m_pServices->reportError(pApi, QStringLiteral("cd_write_block%1").arg(nBits).toStdString(), nullptr);
        else
            cWritten.append(cBlock);
    }
    m_pMemoryBox->commitChanges(cWritten);
    // Sent even when no block could be written.
    m_pServices->requestUpdate(this, m_cCore, true);
}

void MemoryWidget::onMemoryBoxDataChanged()
{
    applyChanges();
}

void MemoryWidget::onRefreshClicked()
{
    followSession();
    // Pending edits are written before the snapshot and the reload, so that both follow the write.
    applyChanges();
    m_pMemoryBox->snapshotData();
    m_pMemoryBox->refresh(true);
}

void MemoryWidget::onSymbolsChanged(const QString& in_cCoreName, bool)
{
    // The signal arrives for other cores as well, and their symbols do not concern this box.
    if (in_cCoreName.toStdString() != m_cCore)
        return;
    m_pMemoryBox->showUnavailable();
    m_pMemoryBox->refresh(true);
}

void MemoryWidget::setAddress(quint64 in_nAddress, int in_nSpaceIndex)
{
    followSession();
    if (!m_pCurrentForm || in_nSpaceIndex < 0)
        return;
    const Device::MemoryMapRegion* pRegion = findRegion(*m_pCurrentForm, uint32_t(in_nSpaceIndex), in_nAddress);
    // An address that no region of the given space holds changes nothing and starts no wait.
    if (!pRegion)
        return;
    // The signals have to be on here, so that a changed selection reaches onRegionChanged and the
    // box gets the new region before the address is set.
    connectForms();
    m_pCurrentForm->region->selectData(QVariant(qulonglong(quintptr(pRegion))));
    otherForm().region->selectData(QVariant(qulonglong(quintptr(pRegion))));
    // A later call replaces the address, but each call starts its own timer. After calls for 0x100
    // and then 0x200 within the delay, both timers go to 0x200 and the count falls from 2 to 0.
    m_nPendingAddress = in_nAddress;
    ++m_nAddressWaits;
    QTimer::singleShot(g_nLayoutDelay, this, &MemoryWidget::onSetAddress);
}

bool MemoryWidget::isSettled() const
{
    // Settled means that no form change is due, no setAddress timer is running and the box has no
    // refresh waiting.
    return !m_cLayoutEvent.isActive() && m_nAddressWaits == 0 && !m_pMemoryBox->refreshPending();
}

void MemoryWidget::onSetAddress()
{
    m_nAddressWaits = qMax(0, m_nAddressWaits - 1);
    // An outstanding refresh is carried out before the move and another one after it, so the
    // snapshot at the end is taken at the new address.
    m_pMemoryBox->refreshNow();
    m_pMemoryBox->setAddress(m_nPendingAddress);
    m_pMemoryBox->refreshNow();
    m_pMemoryBox->snapshotData();
    emit locationChanged();
}

} // namespace Morvanth::Debugger
