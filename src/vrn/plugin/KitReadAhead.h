#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace Morvanth::Config {
class Configurations;
}

namespace Morvanth::Vrn::Plugin {

// The kit load started when the plug-in begins its start-up, ahead of the step that loads the kits. That step
// takes it over when it names the same configuration folder. A registry change since the load began, or a file
// of a kit folder dated between the start and the step, means the step's own load would have read other inputs:
// the kits are loaded again before anyone sees them, by the loading thread when the step came first, otherwise
// by the step.
class KitReadAhead
{
public:
    // Files dated this long before the start count as changed after it (coarse file system clocks).
    static constexpr qint64 clockMarginMs = 100;

    KitReadAhead();
    ~KitReadAhead();
    KitReadAhead(const KitReadAhead&) = delete;
    KitReadAhead& operator=(const KitReadAhead&) = delete;

    void start(const QString& in_cFolder, qint64 in_nStartMs);
    // For the loading thread: before anything is read (the registry watch begins), and after each load (true:
    // load again).
    std::function<void()> beforeLoad() const;
    std::function<bool(const Config::Configurations&)> afterLoad() const;
    enum class Adoption { Refused, Running, Ended, EndedOutdated };
    // The step at that time: a load for another folder is refused; an ended one is checked here. Only a running
    // load stays with this object, until end().
    Adoption adopt(const QString& in_cFolder, qint64 in_nStepMs);
    void end();

    // True when a file of one of the folders (the merged descriptions that loads write there aside) is dated
    // within [in_nFromMs, in_nToMs); the folders are looked at side by side.
    static bool changedWithin(const QStringList& in_cFolders, qint64 in_nFromMs, qint64 in_nToMs);

private:
    struct Shared;
    QString m_cFolder;
    std::shared_ptr<Shared> m_pShared;
};

} // namespace Morvanth::Vrn::Plugin
