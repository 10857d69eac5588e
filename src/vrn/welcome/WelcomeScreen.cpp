/*
 * Puts a styled bar above a row made of a navigator column and a content frame, and switches the
 * content between pages. m_cPages maps a navigator button to its page and m_pCurrent names the
 * active button; currentPage(), setVisible() and onModeClicked() all work from these two. The
 * constructor registers one page, the projects pane, and then hides the navigator's widgets. Links
 * and the getting-started page take their addresses from the host settings.
 */
#include "vrn/welcome/WelcomeScreen.h"

#include "utils/StyledBar.h"
#include "vrn/welcome/ProjectsPane.h"
#include "vrn/welcome/WelcomeConstants.h"

#include <QDesktopServices>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace Morvanth::Vrn::Welcome {

namespace {

QFont calibriLight(int in_nPoints)
{
    return QFont(QStringLiteral("Calibri Light"), in_nPoints);
}

// The button is placed by fixed coordinates, not by a layout. At a height of 35, the callers'
// steps of 40 (40, 80, 120) leave a gap of 5 pixels between buttons.
QPushButton* pageButton(const QString& in_cText, int in_nY, bool in_bEnabled, QWidget* in_pParent)
{
    auto* pButton = new QPushButton(in_cText, in_pParent);
    pButton->setGeometry(20, in_nY, 151, 35);
    pButton->setFont(calibriLight(14));
    pButton->setCheckable(true);
    pButton->setEnabled(in_bEnabled);
    return pButton;
}

} // namespace

WelcomeScreen::WelcomeScreen(QWidget* in_pParent) : QWidget(in_pParent), m_pUi(new Form)
{
    setObjectName(QStringLiteral("WelcomeScreen"));
    setupUi();
    auto* pBar = new Utils::StyledBar(this);
    pBar->setObjectName(QStringLiteral("WelcomeScreenStyledBar"));
    // setupUi() has already put the horizontal row into topLayout, so index 0 is what places the
    // bar above it.
    m_pUi->topLayout->insertWidget(0, pBar);
    connect(m_pUi->pushButton_get_started, &QPushButton::clicked, this, &WelcomeScreen::onGetStartedClicked);
    auto* pPane = new ProjectsPane(m_pUi->frame_content);
    m_pUi->verticalLayout_content->addWidget(pPane);
    connect(m_pUi->pushButton_project, &QPushButton::clicked, this, &WelcomeScreen::onModeClicked);
    pPane->hide();
    // The pane must be in the map and its button current before currentPage() can find it.
    m_cPages.insert(m_pUi->pushButton_project, pPane);
    m_pCurrent = m_pUi->pushButton_project;
    m_pCurrent->setChecked(true);
    pPane->show();
    // Hides the two frames that setupNavigator() and setupHelp() put into the column, and with
    // them their child widgets. The test for null is there because a layout item may be a spacer
    // or a nested layout, which has no widget.
    for (int nItem = 0; nItem < m_pUi->verticalLayout_navigator->count(); ++nItem) {
        if (QWidget* pWidget = m_pUi->verticalLayout_navigator->itemAt(nItem)->widget())
            pWidget->hide();
    }
}

WelcomeScreen::~WelcomeScreen()
{
    // Only the struct is freed here; its widgets and layouts belong to Qt's parent chain and go
    // with the screen.
    delete m_pUi;
}

// The order of the calls matters: setupNavigator() and setupHelp() append to the column, so the
// navigator frame ends up above the help frame, and the tab order at the end needs the buttons
// they create.
void WelcomeScreen::setupUi()
{
    resize(725, 490);
    setWindowTitle(tr("Form"));
    m_pUi->topLayout = new QVBoxLayout(this);
    m_pUi->topLayout->setSpacing(0);
    m_pUi->topLayout->setContentsMargins(0, 0, 0, 0);
    m_pUi->horizontalLayout = new QHBoxLayout;
    m_pUi->horizontalLayout->setSpacing(0);
    m_pUi->topLayout->addLayout(m_pUi->horizontalLayout);
    m_pUi->verticalLayout_navigator = new QVBoxLayout;
    m_pUi->verticalLayout_navigator->setSpacing(0);
    m_pUi->horizontalLayout->addLayout(m_pUi->verticalLayout_navigator);
    setupNavigator();
    setupHelp();
    m_pUi->frame_content = new QFrame(this);
    m_pUi->frame_content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_pUi->frame_content->setMinimumSize(400, 0);
    m_pUi->frame_content->setFrameShape(QFrame::NoFrame);
    m_pUi->frame_content->setFrameShadow(QFrame::Raised);
    m_pUi->verticalLayout_content = new QVBoxLayout(m_pUi->frame_content);
    m_pUi->verticalLayout_content->setSpacing(0);
    m_pUi->verticalLayout_content->setContentsMargins(0, 0, 0, 0);
    // The constructor adds the projects pane after this spacer, so at least 20 pixels stay free
    // above the pane.
    m_pUi->verticalLayout_content->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_pUi->horizontalLayout->addWidget(m_pUi->frame_content);
    setTabOrder(m_pUi->pushButton_project, m_pUi->pushButton_examples);
    setTabOrder(m_pUi->pushButton_examples, m_pUi->pushButton_tutorials);
    setTabOrder(m_pUi->pushButton_tutorials, m_pUi->pushButton_get_started);
}

void WelcomeScreen::setupNavigator()
{
    m_pUi->frame = new QFrame(this);
    m_pUi->frame->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_pUi->frame->setMinimumSize(150, 175);
    m_pUi->frame->setMaximumSize(200, QWIDGETSIZE_MAX);
    m_pUi->frame->setStyleSheet(QStringLiteral("background-color: rgb(163, 163, 163);"));
    m_pUi->frame->setFrameShape(QFrame::StyledPanel);
    m_pUi->frame->setFrameShadow(QFrame::Sunken);
    m_pUi->pushButton_project = pageButton(tr("Project"), 40, true, m_pUi->frame);
    m_pUi->pushButton_examples = pageButton(tr("Examples"), 80, false, m_pUi->frame);
    m_pUi->pushButton_tutorials = pageButton(tr("Tutorials"), 120, false, m_pUi->frame);
    m_pUi->verticalLayout_navigator->addWidget(m_pUi->frame);
}

void WelcomeScreen::setupHelp()
{
    m_pUi->frame_help = new QFrame(this);
    m_pUi->frame_help->setMinimumSize(200, 150);
    m_pUi->frame_help->setStyleSheet(QStringLiteral("background-color: rgb(218, 218, 218);"));
    m_pUi->frame_help->setFrameShape(QFrame::StyledPanel);
    m_pUi->frame_help->setFrameShadow(QFrame::Raised);
    m_pUi->label_title = new QLabel(tr("New to Tarnwick Avt?"), m_pUi->frame_help);
    m_pUi->label_title->setGeometry(10, 30, 171, 31);
    QFont cTitle(QStringLiteral("Calibri"), 12);
    // 75 is the bold weight on Qt 5's font scale.
    cTitle.setWeight(75);
    m_pUi->label_title->setFont(cTitle);
    m_pUi->label_title->setCursor(Qt::ArrowCursor);
    m_pUi->label_info =
        new QLabel(tr("Learn how to develop your own applications and explore the IDE."), m_pUi->frame_help);
    m_pUi->label_info->setGeometry(10, 60, 161, 51);
    m_pUi->label_info->setFont(calibriLight(10));
    m_pUi->label_info->setWordWrap(true);
    m_pUi->pushButton_get_started = new QPushButton(tr("Get Started Now"), m_pUi->frame_help);
    m_pUi->pushButton_get_started->setGeometry(20, 120, 151, 35);
    m_pUi->pushButton_get_started->setFont(calibriLight(12));
    m_pUi->label_community = linkLabel("community", "Online Community", configuredAddress("CommunityPage"), 170);
    m_pUi->label_blogs = linkLabel("blog", "Blogs", configuredAddress("BlogPage"), 200);
    m_pUi->label_user_guide = linkLabel("help", "User Guide", configuredAddress("UserGuidePage"), 230);
    // Disables each widget created in the help frame so far, including the getting-started button
    // and the three links, so this has to follow their creation. While disabled, they take no
    // clicks.
    for (QWidget* pWidget : m_pUi->frame_help->findChildren<QWidget*>())
        pWidget->setEnabled(false);
    m_pUi->verticalLayout_navigator->addWidget(m_pUi->frame_help);
}

// Shows an embedded picture followed by a link that QLabel opens in the browser itself. The target
// is HTML-escaped, since a quote in it would otherwise end the href attribute.
QLabel* WelcomeScreen::linkLabel(const char* in_pImage, const char* in_pText, const QString& in_cTarget, int in_nY)
{
    auto* pLabel = new QLabel(m_pUi->frame_help);
    pLabel->setGeometry(20, in_nY, 161, 21);
    pLabel->setFont(QFont(QStringLiteral("Calibri Light")));
    pLabel->setOpenExternalLinks(true);
    pLabel->setText(QStringLiteral("<img src=\":/morvanth/vrn/welcome/res/%1.png\"/> <a href=\"%2\"><span style=\" "
                                   "text-decoration: underline; color:#808080;\">%3</span></a>")
                        .arg(QLatin1String(in_pImage), in_cTarget.toHtmlEscaped(), tr(in_pText)));
    return pLabel;
}

// Null when no button is current or the current one has no page, so callers test the result.
QWidget* WelcomeScreen::currentPage() const
{
    return m_cPages.value(m_pCurrent);
}

// show() and hide() come through here as well. The page is given the same explicit state as the
// screen, and pages other than the current one are left alone.
void WelcomeScreen::setVisible(bool in_bVisible)
{
    QWidget::setVisible(in_bVisible);
    if (QWidget* pPage = currentPage())
        pPage->setVisible(in_bVisible);
}

void WelcomeScreen::onGetStartedClicked()
{
    // fromUserInput() also accepts an address typed without a scheme and supplies one.
    QDesktopServices::openUrl(QUrl::fromUserInput(gettingStartedPage()));
}

// Relies on sender(), so it must be reached through a button's signal; a direct call finds no
// button and returns.
void WelcomeScreen::onModeClicked()
{
    auto* pButton = qobject_cast<QPushButton*>(sender());
    if (!pButton || pButton == m_pCurrent)
        return;
    // currentPage() still answers for the old button here, so the old page has to be hidden before
    // m_pCurrent changes below. The newly clicked button was checked by the click itself, which
    // leaves only the old one to uncheck.
    if (m_pCurrent) {
        m_pCurrent->setChecked(false);
        if (QWidget* pPage = currentPage())
            pPage->hide();
    }
    if (QWidget* pPage = m_cPages.value(pButton))
        pPage->show();
    m_pCurrent = pButton;
}

} // namespace Morvanth::Vrn::Welcome
