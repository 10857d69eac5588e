#pragma once

#include <QString>
#include <QWidget>

namespace ProjectExplorer {

// A settings page with the title the host's panel shows for it.
class NamedWidget : public QWidget
{
    Q_OBJECT

public:
    explicit NamedWidget(QWidget* in_pParent = nullptr);

    QString displayName() const { return m_cDisplayName; }
    void setDisplayName(const QString& in_cName) { m_cDisplayName = in_cName; }

private:
    QString m_cDisplayName;
};

} // namespace ProjectExplorer
