/*
 * Shows a table of core and symbol file pairs that the user can add to, edit and remove from. The
 * radio buttons choose one set of symbols; reloadSymbols fetches it for the current device through
 * the list callback, appends the entries kept in m_cAdded for that set and refills the table. The
 * table is also the working copy: symbolFiles reads the list back from its cells, and an edit or
 * removal changes the rows, brings m_cAdded into line and reports the whole list through the
 * changed callback. Until setCallbacks supplies a list callback, reloads do nothing. File tooltips
 * carry memory regions read from the ELF program headers and cached by path.
 */
#include "debugger/dialogs/SymbolSelectWidget.h"

#include "debugger/dialogs/SymbolFileDialog.h"

#include "common/FileFunctions.h"
#include "config/Configurations.h"

#include <QBoxLayout>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTableWidget>

#include <algorithm>

namespace Morvanth::Debugger {

namespace {

// Size of the ELF32 file header. The fields read from it, at offsets 28, 42 and 44, all lie inside
// it.
const int g_nHeaderSize = 52;
// Type, virtual address and memory size: the part of a program header entry that is read.
const int g_nEntryFields = 24;
// More program headers than any symbol file has; those past it are not shown.
const int g_nMaxEntries = 4096;
// Files whose regions are remembered.
const int g_nMaxCached = 256;

// Callers make sure that in_nOffset + 4 does not pass the end of the array; nothing is checked
// here.
quint32 u32(const QByteArray& in_cBytes, int in_nOffset)
{
    const auto* p = reinterpret_cast<const uchar*>(in_cBytes.constData()) + in_nOffset;
    // Lowest byte first, whatever the byte order of the host: 34 00 00 00 (hex) gives 52. Each
    // byte is widened before the shift, so a high top byte does not run into the sign bit of an
    // int.
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

quint16 u16(const QByteArray& in_cBytes, int in_nOffset)
{
    const auto* p = reinterpret_cast<const uchar*>(in_cBytes.constData()) + in_nOffset;
    return quint16(p[0] | p[1] << 8);
}

QString hex8(quint32 in_nValue)
{
    // Pads with zeros to eight digits: 0x200 gives "00000200".
    return QStringLiteral("%1").arg(in_nValue, 8, 16, QLatin1Char('0'));
}

// The program header entries that lie wholly inside the file, at most g_nMaxEntries; none when an entry is too
// small to hold the fields read.
int entryCount(const QByteArray& in_cHeader, qint64 in_nFileSize)
{
    // In the ELF32 header, offset 28 holds the file position of the program header table, 42 the
    // size of one entry and 44 their number.
    const qint64 nOffset = u32(in_cHeader, 28);
    const int nEntrySize = u16(in_cHeader, 42);
    // Also guards the division below against a zero entry size, and keeps the remaining length
    // from being negative.
    if (nEntrySize < g_nEntryFields || nOffset > in_nFileSize)
        return 0;
    // The number in the header is not relied on alone. With the table at 52, entries of 32 bytes
    // and a file of 200 bytes, (200 - 52) / 32 leaves room for 4 entries, so a header that claims
    // 10 yields 4.
    return int(std::min<qint64>({u16(in_cHeader, 44), (in_nFileSize - nOffset) / nEntrySize, g_nMaxEntries}));
}

// The loadable segments of a little-endian ELF32 file as region lines, then the warning. Only the header and
// the fields of the entries are read, never past the file's end (the file is opened unbuffered).
QString regionsOf(QFile& io_cFile)
{
    QString cRegions;
    const QByteArray cHeader = io_cFile.read(g_nHeaderSize);
    if (cHeader.size() == g_nHeaderSize) {
        const qint64 nOffset = u32(cHeader, 28);
        const int nEntrySize = u16(cHeader, 42);
        const int nCount = entryCount(cHeader, io_cFile.size());
        for (int i = 0; i < nCount; ++i) {
            // Steps by the entry size the file states, not by the 24 bytes read, since entries are
            // usually longer.
            if (!io_cFile.seek(nOffset + qint64(i) * nEntrySize))
                break;
            const QByteArray cEntry = io_cFile.read(g_nEntryFields);
            if (cEntry.size() < g_nEntryFields)
                break;
            // Type 1 is a loadable segment (PT_LOAD). Offset 20 is its size in memory; segments of
            // 16 bytes or less are left out.
            if (u32(cEntry, 0) != 1 || u32(cEntry, 20) <= 16)
                continue;
            const quint32 nAddress = u32(cEntry, 8);
            const quint32 nSize = u32(cEntry, 20);
            // The top byte is cut from the range shown, and bit 31 of the full address picks the
            // label. Address 0x80000200 with 256 bytes reads "PM: 0x00000200-0x00000300 = 256
            // bytes", so the end is the first address past the region.
            const quint32 nStart = nAddress & 0xFFFFFF;
            cRegions += cRegions.isEmpty() ? QStringLiteral("<b>Regions</b>:<br/>") : SymbolSelectWidget::tr("<br/>");
            cRegions += SymbolSelectWidget::tr("<b>%1</b>: 0x%2-0x%3 = %4 bytes")
                            .arg((nAddress & 0x80000000u) ? SymbolSelectWidget::tr("PM") : QStringLiteral("DM"),
                                 hex8(nStart), hex8(nStart + nSize))
                            .arg(nSize);
        }
    }
    // Added even when no region was found, so the result for an opened file is never empty. An
    // empty string from cachedRegionsOf therefore means that the file could not be opened.
    return cRegions + QStringLiteral("<hr/><br/><b>Warning:</b> Content is experimental and only relevant to certain "
                                     "devices.<br/>");
}

// A file's regions, read once per change of the file (its size, modification and status change times).
QString cachedRegionsOf(const QString& in_cPath)
{
    struct Reading
    {
        qint64 size;
        QDateTime modified;
        QDateTime changed;
        QString regions;
    };
    // One cache for all widgets, kept until the program ends. It has no lock, so calls must stay
    // on one thread.
    static QHash<QString, Reading> s_cReadings;
    const QFileInfo cInfo(in_cPath);
    const auto it = s_cReadings.constFind(in_cPath);
    if (cInfo.isFile() && it != s_cReadings.cend() && it->size == cInfo.size() && it->modified == cInfo.lastModified()
        && it->changed == cInfo.metadataChangeTime())
        return it->regions;
    // Dropped before the open, so that a file which can no longer be opened leaves no old regions
    // behind.
    s_cReadings.remove(in_cPath);
    QFile cFile(in_cPath);
    if (!cFile.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return QString();
    const QString cRegions = regionsOf(cFile);
    // A full cache is emptied as a whole; the files still in use are read again when next asked
    // for.
    if (s_cReadings.size() >= g_nMaxCached)
        s_cReadings.clear();
    if (cInfo.isFile())
        s_cReadings.insert(in_cPath, {cInfo.size(), cInfo.lastModified(), cInfo.metadataChangeTime(), cRegions});
    return cRegions;
}

} // namespace

SymbolSelectWidget::SymbolSelectWidget(QWidget* in_pParent) : QWidget(in_pParent)
{
    buildForm();
    m_pEdit->setEnabled(false);
    m_pRemove->setEnabled(false);
    // setChecked does not emit clicked, the signal connected below. Code that switches the set
    // must therefore call reloadSymbols itself, as setCallbacks and setLastBuild do.
    m_pSets[LastBuild]->setChecked(true);
    connect(m_pAdd, &QPushButton::clicked, this, &SymbolSelectWidget::onAddSymbolClicked);
    connect(m_pEdit, &QPushButton::clicked, this, &SymbolSelectWidget::onEditSymbolClicked);
    connect(m_pRemove, &QPushButton::clicked, this, &SymbolSelectWidget::onRemoveSymbolClicked);
    connect(m_pTable, &QTableWidget::itemDoubleClicked, this, &SymbolSelectWidget::onTableWidgetItemDoubleClicked);
    connect(m_pTable, &QTableWidget::currentItemChanged, this, &SymbolSelectWidget::onTableWidgetCurrentItemChanged);
    for (QRadioButton* pSet : m_pSets)
        connect(pSet, &QRadioButton::clicked, this, &SymbolSelectWidget::onLastCheckboxClicked);
}

SymbolSelectWidget::~SymbolSelectWidget() = default;

void SymbolSelectWidget::buildForm()
{
    setObjectName(QStringLiteral("Morvanth__Debugger__SymbolSelectWidget"));
    resize(561, 252);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(0, 0, 0, 0);
    auto* pRow = new QHBoxLayout;
    auto* pLabel = new QLabel(tr("Symbol Files:"), this);
    pLabel->setObjectName(QStringLiteral("label_symbol_files"));
    QFont cBold = pLabel->font();
    cBold.setWeight(75);
    pLabel->setFont(cBold);
    pLabel->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);
    pRow->addWidget(pLabel);
    // The loop below stores row i in m_pSets[i], which is elsewhere indexed by ESymbolSet, so the
    // order of the rows has to match the values of that enum.
    const struct
    {
        const char* name;
        const char* text;
        const char* tip;
    } cSets[] = {
        {"radioButton_lastUsedOnDevice", QT_TR_NOOP("&Previous on Device"),
         QT_TR_NOOP("<html><head/><body><p>Last used when debugging the selected device.  This will be blank if the "
                    "device has not been debugged before.<br/><br/>The symbols shown are dependent on the active "
                    "project.</p></body></html>")},
        {"radioButton_lastUsedAnywhere", QT_TR_NOOP("Last &Used Anywhere"),
         QT_TR_NOOP("<html><head/><body><p>Last used anywhere debugging a device.  This will be blank if no device "
                    "has been debugged before.<br/><br/>The symbols shown are dependent on the active "
                    "project.</p></body></html>")},
        {"radioButton_lastBuild", QT_TR_NOOP("Last &Built in Session"),
         QT_TR_NOOP("<html><head/><body><p>The symbols last discovered when building the project.  This will be "
                    "blank if the project has not been built since it was loaded.</p></body></html>")}};
    for (int i = 0; i < 3; ++i) {
        // QT_TR_NOOP only marks the texts for translation; tr looks them up here.
        m_pSets[i] = new QRadioButton(tr(cSets[i].text), this);
        m_pSets[i]->setObjectName(QLatin1String(cSets[i].name));
        m_pSets[i]->setToolTip(tr(cSets[i].tip));
        pRow->addWidget(m_pSets[i]);
    }
    // Buttons join the row in the order of the calls.
    auto button = [this, pRow](const char* in_pName, const char* in_pIcon, const QString& in_cTip) {
        auto* pButton = new QPushButton(QIcon(QLatin1String(in_pIcon)), QString(), this);
        pButton->setObjectName(QLatin1String(in_pName));
        pButton->setToolTip(in_cTip);
        pRow->addWidget(pButton);
        return pButton;
    };
    m_pAdd = button("pushButton_add_elf", ":/morvanth/debugger/res/add.png", tr("Add a new symbol file"));
    m_pEdit = button("pushButton_edit_elf", ":/morvanth/debugger/res/edit.png",
                     tr("Change the location of an existing symbol file"));
    m_pRemove = button("pushButton_remove_elf", ":/morvanth/debugger/res/remove.png", tr("Remove the selected symbol file"));
    pLayout->addLayout(pRow);
    m_pTable = new QTableWidget(0, 2, this);
    m_pTable->setObjectName(QStringLiteral("tableWidget"));
    m_pTable->setHorizontalHeaderLabels({tr("Core"), tr("Filename")});
    m_pTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pTable->setAlternatingRowColors(true);
    m_pTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Several rows can be selected for removal, while editing works on the current row alone.
    m_pTable->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_pTable->horizontalHeader()->setStretchLastSection(true);
    m_pTable->verticalHeader()->setVisible(false);
    m_pTable->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::MinimumExpanding);
    pLayout->addWidget(m_pTable);
    // Links each widget to the one before it, so the list below is the tab order.
    QWidget* pPrevious = m_pSets[0];
    for (QWidget* pNext : {static_cast<QWidget*>(m_pSets[1]), static_cast<QWidget*>(m_pSets[2]),
                           static_cast<QWidget*>(m_pAdd), static_cast<QWidget*>(m_pEdit),
                           static_cast<QWidget*>(m_pRemove), static_cast<QWidget*>(m_pTable)}) {
        setTabOrder(pPrevious, pNext);
        pPrevious = pNext;
    }
}

void SymbolSelectWidget::addToLayout(QLayout* in_pLayout)
{
    in_pLayout->addWidget(this);
}

void SymbolSelectWidget::setCallbacks(const SymbolListCallback& in_cList, const SymbolStatusCallback& in_cStatus,
                                      const SymbolsChangedCallback& in_cChanged)
{
    m_cSymbolList = in_cList;
    m_cSymbolStatus = in_cStatus;
    m_cSymbolsChanged = in_cChanged;
    // The callbacks have to be stored first, since filling the table uses the list and status
    // ones.
    reloadSymbols();
    // With nothing from the last build, the widget falls back to the set previously used on the
    // device. The table is empty without a device too, so setDeviceUri must come before this call
    // if LastBuild is to have a chance to stay.
    if (m_pSets[LastBuild]->isChecked() && m_pTable->rowCount() == 0) {
        m_pSets[PreviousOnDevice]->setChecked(true);
        reloadSymbols();
    }
}

void SymbolSelectWidget::setDeviceUri(const std::string& in_cUri)
{
    if (in_cUri != m_cDeviceURI) {
        m_cDeviceURI = in_cUri;
        reloadSymbols();
    }
    // Runs even when the URI is unchanged, so a first call with an empty one still disables Add.
    m_pAdd->setEnabled(!m_cDeviceURI.empty());
}

void SymbolSelectWidget::setKitUri(const std::string& in_cUri)
{
    // Needs no reload: the kit is looked up only when an entry is added or edited, for its core
    // names.
    m_cKitURI = in_cUri;
}

void SymbolSelectWidget::setProjectPath(const QString& in_cPath)
{
    m_cProjectPath = in_cPath;
}

// The table always shows the checked set.
void SymbolSelectWidget::setLastBuild(bool in_bSelect, bool in_bEnabled)
{
    m_pSets[LastBuild]->setEnabled(in_bEnabled);
    const ESymbolSet nBefore = symbolSet();
    // Passing false selects PreviousOnDevice, also when LastUsedAnywhere was checked. The buttons
    // share a parent, so checking one unchecks the others.
    m_pSets[in_bSelect ? LastBuild : PreviousOnDevice]->setChecked(true);
    if (symbolSet() != nBefore)
        reloadSymbols();
}

void SymbolSelectWidget::setSymbols(const QList<ELF>& in_cList)
{
    // This list stays only while no list callback is set; with one, the reload replaces it at
    // once.
    fillTable(in_cList);
    reloadSymbols();
}

SymbolSelectWidget::ESymbolSet SymbolSelectWidget::symbolSet() const
{
    if (m_pSets[LastBuild]->isChecked())
        return LastBuild;
    // PreviousOnDevice is also the answer when no button is checked.
    return m_pSets[LastUsedAnywhere]->isChecked() ? LastUsedAnywhere : PreviousOnDevice;
}

QList<ELF> SymbolSelectWidget::symbolFiles() const
{
    QList<ELF> cList;
    for (int i = 0; i < m_pTable->rowCount(); ++i) {
        const QTableWidgetItem* pCore = m_pTable->item(i, 0);
        const QTableWidgetItem* pFile = m_pTable->item(i, 1);
        // setRow shows native separators. Turning them back gives the form that entries have in
        // m_cAdded, which the searches by value depend on.
        cList.append({pCore ? pCore->text().toStdString() : std::string(),
                      pFile ? QDir::fromNativeSeparators(pFile->text()).toStdString() : std::string()});
    }
    return cList;
}

void SymbolSelectWidget::reloadSymbols()
{
    if (!m_cSymbolList)
        return;
    const ESymbolSet nSet = symbolSet();
    QList<ELF> cList;
    // Without a device the list stays empty and the table is cleared, added entries included.
    if (!m_cDeviceURI.empty()) {
        cList = m_cSymbolList(m_cDeviceURI, nSet);
        // An added entry that the callback already returned is not listed twice.
        for (const ELF& cEntry : qAsConst(m_cAdded[nSet]))
            if (!cList.contains(cEntry))
                cList.append(cEntry);
    }
    fillTable(cList);
}

void SymbolSelectWidget::fillTable(const QList<ELF>& in_cList)
{
    m_pTable->clearContents();
    // The rows must exist before setRow puts items into them.
    m_pTable->setRowCount(in_cList.size());
    for (int i = 0; i < in_cList.size(); ++i)
        setRow(i, in_cList.at(i));
    sortTable();
}

// By core, and by file within a core.
void SymbolSelectWidget::sortTable()
{
    m_pTable->resizeColumnToContents(0);
    m_pTable->resizeColumnToContents(1);
    // The second sort is stable and keeps the file order within a core, so the two calls cannot be
    // swapped. Rows B/a, A/z, A/c become B/a, A/c, A/z and then A/c, A/z, B/a. Row numbers held
    // from before are no longer valid.
    m_pTable->sortItems(1);
    m_pTable->sortItems(0);
}

void SymbolSelectWidget::setRow(int in_nRow, const ELF& in_cEntry)
{
    auto* pCore = new QTableWidgetItem(QString::fromStdString(in_cEntry.core));
    if (m_cSymbolStatus) {
        QIcon cIcon;
        QString cToolTip;
        // The callback fills in the icon and the tooltip; a null icon leaves the cell without one.
        m_cSymbolStatus(in_cEntry, cIcon, cToolTip);
        if (!cIcon.isNull())
            pCore->setIcon(cIcon);
        pCore->setToolTip(cToolTip);
    }
    auto* pFile = new QTableWidgetItem(QDir::toNativeSeparators(QString::fromStdString(in_cEntry.file)));
    // Looks the entry up in m_cAdded, so a new entry must be stored there before its row is set.
    pFile->setToolTip(fileToolTip(in_cEntry, m_cAdded[symbolSet()].contains(in_cEntry)));
    // The table owns the items and deletes those they replace.
    m_pTable->setItem(in_nRow, 0, pCore);
    m_pTable->setItem(in_nRow, 1, pFile);
}

QString SymbolSelectWidget::fileToolTip(const ELF& in_cEntry, bool in_bAdded)
{
    QString cRegions;
    // Remote files are not opened for a tooltip; they get no regions.
    if (!Common::File::isRemotePath(in_cEntry.file))
        cRegions = cachedRegionsOf(QString::fromStdString(in_cEntry.file));
    if (in_bAdded)
        cRegions.prepend(QStringLiteral("<b>Last Used on Device</b><hr/>"));
    const QString cName = QFileInfo(QString::fromStdString(in_cEntry.file)).fileName();
    if (cRegions.isEmpty())
        return cName;
    // The name is escaped because it may hold characters such as '<' or '&'. Both values go in
    // with one arg call, so a "%2" inside a file name is not taken for a placeholder.
    return tr("<html><head/><body><b>%1</b><hr/><tt>%2</tt></body></html>").arg(cName.toHtmlEscaped(), cRegions);
}

void SymbolSelectWidget::editSymbolFile(bool in_bAdd)
{
    const Config::Configurations::Kit* pKit = Config::Configurations::instance()->findKit(m_cKitURI);
    // Without a known kit there are no core names to offer, and no dialog opens.
    if (!pKit)
        return;
    std::vector<std::string> cCores;
    for (const auto& cComponent : pKit->components)
        cCores.push_back(cComponent.first);
    ELF cOld;
    int nRow = m_pTable->currentRow();
    if (!in_bAdd && nRow < 0)
        return;
    QPointer<SymbolFileDialog> pDialog = new SymbolFileDialog(this);
    pDialog->setWindowTitle(QStringLiteral("Add Symbol File"));
    if (in_bAdd) {
        pDialog->setCores(cCores, std::string());
        pDialog->setSymbolFile(m_cProjectPath);
    } else {
        // Kept by value, because the row number may mean another entry once the dialog has closed.
        cOld = symbolFiles().value(nRow);
        pDialog->setCores(cCores, cOld.core);
        pDialog->setSymbolFile(m_pTable->item(nRow, 1)->text());
    }
    const int nAnswer = pDialog->exec();
    // The loop may have deleted this widget, and the dialog with it.
    if (!pDialog)
        return;
    // Read before the delete, which takes the fields with it.
    const ELF cNew{pDialog->coreName(), pDialog->symbolFile().toStdString()};
    delete pDialog;
    if (nAnswer != QDialog::Accepted)
        return;
    // The dialog ran its own loop: the table may have been refilled meanwhile.
    if (in_bAdd) {
        // Goes below the current row. With no current row, -1 + 1 puts it at row 0.
        nRow = std::min(m_pTable->currentRow() + 1, m_pTable->rowCount());
        m_pTable->insertRow(nRow);
    } else if ((nRow = symbolFiles().indexOf(cOld)) < 0) {
        return;
    }
    // The set checked now, which is the one the table shows, even if it changed while the dialog
    // was open.
    QList<ELF>& cAdded = m_cAdded[symbolSet()];
    cAdded.removeAll(cOld);
    cAdded.append(cNew);
    setRow(nRow, cNew);
    // Comes before the sort, after which nRow may point at another entry; the current cell moves
    // along with its item.
    m_pTable->setCurrentCell(nRow, 0);
    sortTable();
    if (m_cSymbolsChanged)
        m_cSymbolsChanged(symbolFiles(), symbolSet());
}

void SymbolSelectWidget::onAddSymbolClicked()
{
    editSymbolFile(true);
}

void SymbolSelectWidget::onEditSymbolClicked()
{
    editSymbolFile(false);
}

void SymbolSelectWidget::onLastCheckboxClicked(bool)
{
    // Reloading reads the checked set anew, so rows come from the callback and m_cAdded, not from
    // what the table held.
    reloadSymbols();
}

void SymbolSelectWidget::onRemoveSymbolClicked()
{
    const int nCurrent = m_pTable->currentRow();
    QSet<int> cRows;
    // selectedItems lists cells, so a selected row turns up once per column; the set keeps one of
    // each.
    for (const QTableWidgetItem* pItem : m_pTable->selectedItems())
        cRows.insert(pItem->row());
    QList<int> cOrder = cRows.values();
    // From the bottom up, so that a removal does not shift rows still to go: for rows 1 and 3, row
    // 3 goes first and row 1 keeps its number.
    std::sort(cOrder.begin(), cOrder.end(), std::greater<int>());
    for (int nRow : qAsConst(cOrder))
        m_pTable->removeRow(nRow);
    if (m_pTable->rowCount() > 0) {
        // Keeps the selection near the old place: if row 3 was current and 2 rows are left, row 1
        // is selected.
        m_pTable->selectRow(std::min(nCurrent, m_pTable->rowCount() - 1));
    } else {
        m_pEdit->setEnabled(false);
        m_pRemove->setEnabled(false);
    }
    if (!m_cSymbolsChanged)
        return;
    const QList<ELF> cList = symbolFiles();
    const ESymbolSet nSet = symbolSet();
    QList<ELF>& cAdded = m_cAdded[nSet];
    // Entries no longer in the table leave m_cAdded as well; the next reloadSymbols would
    // otherwise bring them back.
    cAdded.erase(std::remove_if(cAdded.begin(), cAdded.end(), [&cList](const ELF& in_c) { return !cList.contains(in_c); }),
                 cAdded.end());
    m_cSymbolsChanged(cList, nSet);
}

void SymbolSelectWidget::onTableWidgetItemDoubleClicked(QTableWidgetItem* in_pItem)
{
    // editSymbolFile takes its row from the current one, so the clicked item has to be made
    // current first.
    m_pTable->setCurrentItem(in_pItem);
    editSymbolFile(false);
}

void SymbolSelectWidget::onTableWidgetCurrentItemChanged(QTableWidgetItem* in_pCurrent, QTableWidgetItem*)
{
    // The current item is null when the table has none, and both buttons need a row to work on.
    m_pEdit->setEnabled(in_pCurrent != nullptr);
    m_pRemove->setEnabled(in_pCurrent != nullptr);
}

} // namespace Morvanth::Debugger
