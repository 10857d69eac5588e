/*
 * Rebuilds the side list whenever the current page changes: currentIdChanged leads through
 * onPageChanged() to updateProgress(). Since the list is made anew from the page ids, added or
 * retitled pages appear at the next change.
 */
#include "utils/Wizard.h"

#include <QFontMetrics>
#include <QListWidget>

namespace Utils {

Wizard::Wizard(QWidget* in_pParent, Qt::WindowFlags in_nFlags)
    : QWizard(in_pParent, in_nFlags), m_pProgress(new QListWidget)
{
    setWizardStyle(QWizard::ClassicStyle);
    m_pProgress->setObjectName(QStringLiteral("WizardProgress"));
    m_pProgress->setFocusPolicy(Qt::NoFocus);
    m_pProgress->setSelectionMode(QAbstractItemView::NoSelection);
    m_pProgress->setFrameShape(QFrame::NoFrame);
    m_pProgress->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pProgress->setWordWrap(true);
    m_pProgress->setTextElideMode(Qt::ElideNone);
    setSideWidget(m_pProgress);
    connect(this, &QWizard::currentIdChanged, this, &Wizard::onPageChanged);
}

// The side widget is placed (and owned) only once the wizard lays out its pages; one never placed is ours.
Wizard::~Wizard()
{
    if (!m_pProgress->parent())
        delete m_pProgress;
}

QStringList Wizard::progressTitles() const
{
    QStringList cTitles;
    for (const int nId : pageIds()) {
        const QWizardPage* pPage = page(nId);
        const QString cShort = pPage->property("shortTitle").toString();
        cTitles.append(cShort.isEmpty() ? pPage->title() : cShort);
    }
    return cTitles;
}

void Wizard::onPageChanged()
{
    updateProgress();
}

void Wizard::updateProgress()
{
    m_pProgress->clear();
    const QList<int> cIds = pageIds();
    // Made from the same pageIds() order, so title i belongs to id i.
    const QStringList cTitles = progressTitles();
    QFont cBold = m_pProgress->font();
    cBold.setBold(true);
    // Measured in bold for all entries, as each may become the current one; the width then stays
    // the same from page to page.
    const QFontMetrics cMetrics(cBold);
    int nWidest = 0;
    for (int i = 0; i < cIds.size(); ++i) {
        // The list given here takes the item and owns it; clear() deletes it at the next rebuild.
        auto* pItem = new QListWidgetItem(cTitles.at(i), m_pProgress);
        QFont cFont = pItem->font();
        cFont.setBold(cIds.at(i) == currentId());
        pItem->setFont(cFont);
        pItem->setToolTip(cTitles.at(i));
        nWidest = qMax(nWidest, cMetrics.horizontalAdvance(cTitles.at(i)));
    }
    // Each title on its line as long as it stays a side list; a longer one wraps.
    const int nPadding = 2 * (m_pProgress->frameWidth() + m_pProgress->spacing()) + 16;
    // With no frame width or spacing the padding is 16: a widest title of 150 gives 166, one of 40
    // is raised to 100, and one of 300 is held at 260 and wraps.
    m_pProgress->setFixedWidth(qBound(100, nWidest + nPadding, 260));
}

} // namespace Utils
