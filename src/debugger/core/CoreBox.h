#pragma once

#include <QComboBox>
#include <QIcon>
#include <QString>
#include <QStringList>

class QTimer;

namespace Morvanth::Debugger {

class CoreServices;

// The core selector: one item per core (name, engine state as user data, state icon), an optional first
// following entry that stands for the IDE's current core, and a placeholder when there is no core. Running
// cores blink.
class CoreBox : public QComboBox
{
    Q_OBJECT

public:
    CoreBox(CoreServices* in_pServices, bool in_bActiveOnly);
    // For a duplicated view: the same items, selection and state, without the blink timer.
    CoreBox(const CoreBox& in_cOther);
    CoreBox& operator=(const CoreBox&) = delete;

    // The item of the selected core; -1 for none.
    virtual int currentCoreIndex() const;
    // The state of the selected core; -1 for none.
    virtual int currentCoreState() const;
    // The selected core's name; the flag tells whether the following entry is selected and points at a core.
    virtual QString currentCoreName(bool* out_pFollowsCurrent = nullptr) const;
    // The core behind an item (for the following entry the core it points at); empty for none.
    virtual QString coreName(int in_nItem) const;
    // Appends an item and sorts, keeping the following entry on its core.
    virtual void addCoreItem(const QIcon& in_cIcon, const QString& in_cText, const QVariant& in_cData);

    void setCoreList(const QStringList& in_cCores);
    // Icon, tool tip and state of the core's item; false when the core has no item.
    bool updateCoreState(const QString& in_cCore, int in_nState);
    // Like updateCoreState, but states 0 and 6 take the core out and an unknown active core is added; true
    // when an item was added or taken out.
    bool setCoreState(const QString& in_cCore, int in_nState);
    bool removeCore(const QString& in_cCore);
    // The following entry points at that core's item.
    void setCurrentCore(const QString& in_cCore);
    void setFollowCurrent(bool in_bOn);
    bool followsCurrent() const { return m_bFollowing; }
    // An empty name selects the following entry; otherwise the item of that name.
    void selectCore(const QString& in_cCore);
    int indexOfState(int in_nState) const;
    bool noCoreSelected() const;
    bool isCurrentEntrySelected() const;
    // The core item behind an item: the following entry's target for item 0 while following; -1 beyond the end.
    int coreItem(int in_nItem) const;
    QIcon stateIcon(int in_nState) const;
    static QString stateText(int in_nState);
    // The icon number of a state in the debugger's icon set.
    static int stateIconIndex(int in_nState);

public slots:
    void onUpdateStatus();

protected:
    void paintEvent(QPaintEvent* in_pEvent) override;

private:
    void updateCurrentEntry();
    bool isPlaceholder(int in_nItem) const;
    int findCore(const QString& in_cCore) const;
    void addPlaceholder();
    QIcon icon(int in_nIndex) const;

    CoreServices* m_pServices;
    QString m_cCurrentCore;
    int m_nLastIndex = -1;
    bool m_bFollowing = true;
    bool m_bBlinkPhase = false;
    bool m_bActiveOnly = false;
    QTimer* m_pTimer = nullptr;
};

} // namespace Morvanth::Debugger
