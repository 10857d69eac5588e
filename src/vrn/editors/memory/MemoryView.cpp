#include "vrn/editors/memory/MemoryView.h"

#include "coreplugin/EditorManager.h"
#include "coreplugin/IDocument.h"
#include "debugger/core/MemoryWidget.h"

namespace Morvanth::Vrn::Editors {

MemoryView::MemoryView(Morvanth::Debugger::CoreServices* in_pServices)
    : m_pDocument(new Core::IDocument(this)), m_pPane(new Morvanth::Debugger::MemoryWidget(in_pServices))
{
    setWidget(m_pPane);
    connect(m_pPane, &Morvanth::Debugger::MemoryWidget::locationChanged, this, &MemoryView::onLocationChanged);
    onLocationChanged();
}

MemoryView::~MemoryView()
{
    m_pPane->applyChanges();
    delete m_pPane;
}

MemoryView* MemoryView::open(const std::string& in_cCore, quint64 in_nAddress, int in_nSpace)
{
    auto* pView =
        qobject_cast<MemoryView*>(Core::EditorManager::openEditorWithContents(Core::Id(id), tr("Memory: %1").arg(QString::fromStdString(in_cCore))));
    if (!pView)
        return nullptr;
    pView->setCoreName(in_cCore);
    if (in_nSpace >= 0)
        pView->setAddress(in_nAddress, uint(in_nSpace));
    return pView;
}

Core::IDocument* MemoryView::document() const
{
    return m_pDocument;
}

void MemoryView::setCoreName(const std::string& in_cCore)
{
    m_pPane->applyChanges();
    m_pPane->setCoreName(in_cCore);
}

void MemoryView::setAddress(quint64 in_nAddress, uint in_nSpace)
{
    m_pPane->setAddress(in_nAddress, int(in_nSpace));
}

QString MemoryView::title() const
{
    const QString cCore = QString::fromStdString(m_pPane->coreName());
    const QString cAddress = m_pPane->addressText();
    return cCore.isEmpty() ? tr("Memory") : cAddress.isEmpty() ? tr("Memory: %1").arg(cCore)
                                                               : tr("Memory: %1 @ %2").arg(cCore, cAddress);
}

void MemoryView::onLocationChanged()
{
    m_pDocument->setPreferredDisplayName(title());
}

void MemoryView::onUpdateAllData(QObject* in_pSender, bool in_bHighPriority, bool)
{
    if (!in_bHighPriority && in_pSender != m_pPane)
        m_pPane->refresh(true);
}

} // namespace Morvanth::Vrn::Editors
