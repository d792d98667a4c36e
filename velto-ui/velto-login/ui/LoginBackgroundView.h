#pragma once
// The first login page: the animated logo (an intro played once, then a
// loop), the sentence with the terms-of-use and privacy links, and the
// inner stack holding the login-platform selection page.

#include <QFrame>
#include <QPointer>
#include <QTimer>

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QSpacerItem;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class VTOApngLabel;
class VTOSelectLoginPlatformView;

class LoginBackgroundView : public QFrame {
	Q_OBJECT

public:
	// pageStack: the login container's stack, not owned.
	explicit LoginBackgroundView(QStackedWidget *pageStack, QWidget *parent = nullptr);
	~LoginBackgroundView() override;

	VTOSelectLoginPlatformView *selectPage() const { return m_selectPage; }
	bool isIntroRunning() const { return m_introTimer.isActive(); }

	// The intro's length: the loop takes over when it ends.
	static constexpr int k_intro_ms = 2700;

public slots:
	void onLoginPrivacyPolicyBtn();
	void onLoginTermsOfUseBtn();
	void startBeginLogo();

protected:
	void showEvent(QShowEvent *event) override;
	void hideEvent(QHideEvent *event) override;

private:
	void buildForm();
	void adjustForLanguage();
	void playLoop();

	QGridLayout *gridLayout = nullptr;
	QVBoxLayout *verticalLayout = nullptr;
	QHBoxLayout *horizontalLayout_2 = nullptr;
	QHBoxLayout *horizontalLayout_3 = nullptr;
	QHBoxLayout *horizontalLayout = nullptr;
	QSpacerItem *leadingSpacer = nullptr;
	VTOApngLabel *loginVeltoLogoLabel = nullptr;
	QLabel *loginVeltoInfoLabel = nullptr;
	QToolButton *loginTermsOfUseBtn2 = nullptr;
	QToolButton *loginTermsOfUseBtn = nullptr;
	QLabel *loginAndLabel = nullptr;
	QToolButton *loginPrivacyPolicyBtn = nullptr;
	QLabel *loginEndLabel = nullptr;
	QStackedWidget *loginMainStackedWidget = nullptr;

	VTOSelectLoginPlatformView *m_selectPage = nullptr;
	QPointer<QStackedWidget> m_pageStack;
	QTimer m_introTimer;
	bool m_firstShow = true;
};
