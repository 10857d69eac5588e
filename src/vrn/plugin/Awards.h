#pragma once

#include "vrn/plugin/ShareThread.h"

#include <QChar>
#include <QColor>
#include <QFont>
#include <QMap>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace Morvanth::Helper {

// The user's decorations, read on a thread of its own from this workstation's decoration file in the
// shared decorations folder (SharedLocations). The thread reads the file at start and then looks at it
// every pollMs, reading it again whenever its time or size changed; every reading replaces the whole map
// and emits awardsChanged from that thread. A file that cannot be read at start is not looked at again.
// The destructor waits at most ShareThread::stopWaitMs for a reading that is under way.
class Awards : public QObject
{
    Q_OBJECT

public:
    struct Decoration
    {
        QFont m_cFont;
        QChar m_cGlyph;
        QColor m_cColour;
        quint8 m_nWidth = 0;
        QString m_cStyle;
    };
    using Decorations = QMap<QString, Decoration>;

    static constexpr int pollMs = 1000;

    // in_cIdentity: the machine identity text "<domain>:<machine value>".
    explicit Awards(const QString& in_cIdentity);
    ~Awards() override;

    static Awards* instance();

    Decorations decorations() const;
    // The decoration file; empty when this workstation has none (the object is then idle).
    QString dataFile() const;
    // Whether the reader thread runs: reading the file or looking for changes.
    bool isWatching() const;

    // Reads a decoration file: no value when it cannot be opened.
    static std::optional<Decorations> readAwardsFile(const QString& in_cPath);

signals:
    void awardsChanged();

private:
    struct Shared;

    static void run(const std::shared_ptr<Shared>& in_pShared, ShareThread::Control& in_cControl);
    static bool readInto(Shared& in_cShared);
    static void applyLine(const QString& in_cLine, Decorations& in_cMap);

    static Awards* s_pInstance;

    QString m_cDataFile;
    std::shared_ptr<Shared> m_pShared;
    ShareThread m_cThread;
};

} // namespace Morvanth::Helper
