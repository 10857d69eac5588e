#pragma once

#include <QIcon>
#include <QIconEngine>

#include <memory>

namespace Morvanth::Vrn::Debugger {

// An icon of one embedded image that is read when it is first painted or asked about (but for whether it is
// null), not when it is made: it then answers as QIcon(file) would.
class LazyIconEngine : public QIconEngine
{
public:
    explicit LazyIconEngine(const QString& in_cFileName);
    LazyIconEngine(const LazyIconEngine& in_cOther);

    static QIcon icon(const QString& in_cFileName);

    void paint(QPainter* in_pPainter, const QRect& in_cRect, QIcon::Mode in_nMode, QIcon::State in_nState) override;
    QSize actualSize(const QSize& in_cSize, QIcon::Mode in_nMode, QIcon::State in_nState) override;
    QPixmap pixmap(const QSize& in_cSize, QIcon::Mode in_nMode, QIcon::State in_nState) override;
    void addPixmap(const QPixmap& in_cPixmap, QIcon::Mode in_nMode, QIcon::State in_nState) override;
    void addFile(const QString& in_cFileName, const QSize& in_cSize, QIcon::Mode in_nMode, QIcon::State in_nState) override;
    QString key() const override;
    QIconEngine* clone() const override;
    QList<QSize> availableSizes(QIcon::Mode in_nMode, QIcon::State in_nState) const override;
    QString iconName() const override;
    void virtual_hook(int in_nId, void* in_pData) override;

    bool isLoaded() const;

private:
    QIcon& loaded() const;

    QString m_cFileName;
    mutable std::unique_ptr<QIcon> m_pIcon;
};

} // namespace Morvanth::Vrn::Debugger
