#pragma once

#include <QMap>
#include <QWidget>

class QFrame;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace Morvanth::Vrn::Welcome {

// The home page's widget: a styled bar over the projects pane. The navigator column beside it (page
// buttons, getting-started panel) is built but hidden.
class WelcomeScreen : public QWidget
{
    Q_OBJECT

public:
    explicit WelcomeScreen(QWidget* in_pParent);
    ~WelcomeScreen() override;

    // The page of the current navigator button.
    QWidget* currentPage() const;
    void setVisible(bool in_bVisible) override;

public slots:
    void onGetStartedClicked();
    void onModeClicked();

private:
    struct Form
    {
        QVBoxLayout* topLayout = nullptr;
        QHBoxLayout* horizontalLayout = nullptr;
        QVBoxLayout* verticalLayout_navigator = nullptr;
        QFrame* frame = nullptr;
        QPushButton* pushButton_project = nullptr;
        QPushButton* pushButton_examples = nullptr;
        QPushButton* pushButton_tutorials = nullptr;
        QFrame* frame_help = nullptr;
        QLabel* label_title = nullptr;
        QLabel* label_info = nullptr;
        QPushButton* pushButton_get_started = nullptr;
        QLabel* label_community = nullptr;
        QLabel* label_blogs = nullptr;
        QLabel* label_user_guide = nullptr;
        QFrame* frame_content = nullptr;
        QVBoxLayout* verticalLayout_content = nullptr;
    };

    void setupUi();
    void setupNavigator();
    void setupHelp();
    QLabel* linkLabel(const char* in_pImage, const char* in_pText, const QString& in_cTarget, int in_nY);

    Form* m_pUi;
    QPushButton* m_pCurrent = nullptr;
    QMap<QPushButton*, QWidget*> m_cPages;
};

} // namespace Morvanth::Vrn::Welcome
