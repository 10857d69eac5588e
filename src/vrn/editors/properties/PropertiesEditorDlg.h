/*
 * Declares a form whose slots fall into two groups: those for the fields write to the document
 * through storeProperty(), and those for names and selection decide which property is current and
 * refill the fields. Both depend on m_cCurrentName.
 */
#pragma once

#include <QPointer>
#include <QWidget>

class QComboBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTextEdit;

namespace ProjectExplorer {
class Target;
}

namespace Morvanth::Vrn::Projects {
class PropertiesDocument;
}

namespace Morvanth::Vrn::Editors {

// The form of the property-file editor: the property names, and the fields of the selected one (description,
// default, the property it appends to, the allowed options). Edits go into the document's table at once.
class PropertiesEditorDlg : public QWidget
{
    Q_OBJECT

public:
    explicit PropertiesEditorDlg(QWidget* in_pParent = nullptr);

    // The form does not take ownership of the document.
    void setDocument(Projects::PropertiesDocument* in_pDocument);
    // Lists the names again from the table and selects the first row.
    void reloadNames();

signals:
    void dirty();

private slots:
    void onAliasCurrentIndexChanged(int in_nIndex);
    void onAliasCurrentTextChanged(const QString& in_cText);
    void onBuildConfigurationChanged();
    void onDefaultTextChanged(const QString& in_cText);
    void onDescriptionTextChanged();
    void onNameDeleteClicked();
    void onNameNewClicked();
    void onNameCurrentItemChanged(QListWidgetItem* in_pCurrent, QListWidgetItem* in_pPrevious);
    void onNameTextChanged(const QString& in_cText);
    void onOptionsAddClicked();
    void onOptionsRemoveClicked();
    void onOptionsItemChanged(QListWidgetItem* in_pItem);
    void onTargetChanged(ProjectExplorer::Target* in_pTarget);

private:
    void buildForm();
    void connectFields();
    // Call before filling fields from code, and connectFields() afterwards.
    void disconnectFields();
    void refreshAliases();
    // Does nothing unless m_cCurrentName has an entry in the table.
    void storeProperty();
    bool isProperty(const QString& in_cName) const;
    void showAlias(const QString& in_cAlias);
    void markModified();
    void trackTarget(ProjectExplorer::Target* in_pTarget);

    QLineEdit* m_pName = nullptr;
    QPushButton* m_pNameNew = nullptr;
    QPushButton* m_pNameDelete = nullptr;
    QListWidget* m_pNames = nullptr;
    QTextEdit* m_pDescription = nullptr;
    QLineEdit* m_pDefault = nullptr;
    QComboBox* m_pAlias = nullptr;
    QListWidget* m_pOptions = nullptr;
    QPushButton* m_pOptionsAdd = nullptr;
    QPushButton* m_pOptionsRemove = nullptr;
    // Becomes null when the document is destroyed, so the slots test it before use.
    QPointer<Projects::PropertiesDocument> m_pDocument;
    // The target whose active build configuration is being followed; null if there is none.
    QPointer<ProjectExplorer::Target> m_pTarget;
    // The name in the name field, which may have no table entry yet; New uses it to create one.
    QString m_cCurrentName;
};

} // namespace Morvanth::Vrn::Editors
