#pragma once
// The host alert view: a modal message with standard buttons, optionally with
// labels of the caller's own. Every alert passes through the alert sink
// first, so tests can answer it without a window.

#include <QDialogButtonBox>
#include <QMap>
#include <QMessageBox>
#include <QString>
#include <QVariantMap>
#include <QWidget>

#include <functional>
#include <optional>

class QButtonGroup;
class QTimer;

class VTOAlertView : public QMessageBox {
	Q_OBJECT

public:
	using Button = QDialogButtonBox::StandardButton;
	using Buttons = QDialogButtonBox::StandardButtons;
	// Offered buttons and their labels.
	using ButtonMap = QMap<QDialogButtonBox::StandardButton, QString>;

	enum AlertIcon {
		IconNone = 0,
		IconInformation = 1,
		IconQuestion = 2,
		IconWarning = 3,
		IconCritical = 4,
	};

	struct Result {
		Button button = QDialogButtonBox::NoButton;
		bool checkBoxChecked = false;
	};

	// detail is shown under the message in a smaller font; may be empty.
	VTOAlertView(QWidget *parent, AlertIcon icon, const QString &title, const QString &message,
		     const QString &detail, const ButtonMap &buttons, Button defaultButton = QDialogButtonBox::NoButton,
		     const QVariantMap &properties = {});
	// Buttons with Qt's own (translated) labels.
	VTOAlertView(QWidget *parent, AlertIcon icon, const QString &title, const QString &message,
		     const QString &detail, Buttons buttons, Button defaultButton = QDialogButtonBox::NoButton,
		     const QVariantMap &properties = {});
	~VTOAlertView() override;

	// After the time-out the alert closes as if the default button was pressed.
	// The time-out runs while the alert is open and stops with its answer.
	void setTimeout(const std::optional<int> &timeoutMs);
	// A check box under the text ("don't ask again").
	void setCheckBoxText(const QString &text, bool checked);

	// Asks the alert sink first; shows the window only when no handler answers.
	// Returns the pressed button as a QDialogButtonBox::StandardButton.
	int exec() override;
	Button pressedButton() const { return m_pressed; }
	bool isCheckBoxChecked() const;
	QString kind() const;

	// --- statics with Qt's labels -------------------------------------------
	static Button information(QWidget *parent, const QString &title, const QString &message,
				  Buttons buttons = QDialogButtonBox::Ok, Button defaultButton = QDialogButtonBox::Ok,
				  const std::optional<int> &timeoutMs = std::nullopt,
				  const QVariantMap &properties = {});
	static Button question(QWidget *parent, const QString &title, const QString &message,
			       Buttons buttons = QDialogButtonBox::Yes | QDialogButtonBox::No,
			       Button defaultButton = QDialogButtonBox::NoButton,
			       const std::optional<int> &timeoutMs = std::nullopt, const QVariantMap &properties = {});
	static Button warning(QWidget *parent, const QString &title, const QString &message,
			      Buttons buttons = QDialogButtonBox::Ok, Button defaultButton = QDialogButtonBox::Ok,
			      const std::optional<int> &timeoutMs = std::nullopt, const QVariantMap &properties = {});
	static Button critical(QWidget *parent, const QString &title, const QString &message,
			       Buttons buttons = QDialogButtonBox::Ok, Button defaultButton = QDialogButtonBox::Ok,
			       const std::optional<int> &timeoutMs = std::nullopt, const QVariantMap &properties = {});

	// --- statics with labels of the caller's ---------------------------------
	static Button information(QWidget *parent, const QString &title, const QString &message,
				  const ButtonMap &buttons, Button defaultButton = QDialogButtonBox::Ok,
				  const std::optional<int> &timeoutMs = std::nullopt,
				  const QVariantMap &properties = {});
	static Button question(QWidget *parent, const QString &title, const QString &message, const ButtonMap &buttons,
			       Button defaultButton = QDialogButtonBox::NoButton,
			       const std::optional<int> &timeoutMs = std::nullopt, const QVariantMap &properties = {});
	static Button warning(QWidget *parent, const QString &title, const QString &message, const ButtonMap &buttons,
			      Button defaultButton = QDialogButtonBox::Ok,
			      const std::optional<int> &timeoutMs = std::nullopt, const QVariantMap &properties = {});
	static Button critical(QWidget *parent, const QString &title, const QString &message, const ButtonMap &buttons,
			       Button defaultButton = QDialogButtonBox::Ok,
			       const std::optional<int> &timeoutMs = std::nullopt, const QVariantMap &properties = {});

	// A question in two text parts (e.g. a sentence and the name of the item
	// it is about), shown as the message and the detail under it.
	static Button question(const QString &title, const QString &first, const QString &second, QWidget *parent,
			       Buttons buttons = QDialogButtonBox::Ok | QDialogButtonBox::Cancel,
			       Button defaultButton = QDialogButtonBox::NoButton,
			       const std::optional<int> &timeoutMs = std::nullopt, const QVariantMap &properties = {});

	// Information with a check box; the result also tells its final state.
	static Result information(QWidget *parent, const QString &title, const QString &message,
				  const QString &checkBoxText, bool checkBoxChecked,
				  Buttons buttons = QDialogButtonBox::Ok, Button defaultButton = QDialogButtonBox::Ok,
				  const std::optional<int> &timeoutMs = std::nullopt,
				  const QVariantMap &properties = {});

	// A question that counts down on its default button and answers it when
	// the time runs out. extra is the caller's style hint (a minimum text width).
	static Button questionWithCountdownView(QWidget *parent, const QString &title, const QString &message,
						const QString &detail, const ButtonMap &buttons, Button defaultButton,
						int countdownMs, int extra);
	// The question before a resolution is applied with two canvases: the
	// user also chooses the canvas (horizontalText first, selected as it
	// opens); vertical tells whether the second was chosen.
	static Button dualOutputApplyResolutionWarn(QWidget *parent, const QString &title, const QString &message,
						    const ButtonMap &buttons, const QString &horizontalText,
						    const QString &verticalText, bool &vertical,
						    Button defaultButton = QDialogButtonBox::NoButton);
	// The error alert's link gets the title, the message, the detail, the
	// error information and the report text: the detail and the error
	// information that are not empty, one a line.
	using ErrorLink = std::function<void(const QString &title, const QString &message, const QString &detail,
					     const QString &errorInfo, const QString &report)>;
	// A critical alert; with a link callback it offers linkText as a link
	// under the text, and a click calls the callback (the alert stays open).
	static Button errorMessage(QWidget *parent, const QString &title, const QString &message, const QString &detail,
				   const QString &errorInfo, const QString &linkText, const ErrorLink &link,
				   const ButtonMap &buttons, Button defaultButton = QDialogButtonBox::Ok,
				   const std::optional<int> &timeoutMs = std::nullopt,
				   const QVariantMap &properties = {});
	static Button errorMessage(QWidget *parent, const QString &title, const QString &message, const QString &detail,
				   const QString &errorInfo, const QString &linkText, const ErrorLink &link,
				   Buttons buttons = QDialogButtonBox::Ok, Button defaultButton = QDialogButtonBox::Ok,
				   const std::optional<int> &timeoutMs = std::nullopt,
				   const QVariantMap &properties = {});
	// A link under the text; a click calls activated.
	void setLink(const QString &text, std::function<void()> activated);

	// Radio buttons under the message; index selects one as it opens.
	void setChoices(const QStringList &texts, int index);
	// The chosen option; -1 for an alert without choices.
	int choice() const;

	// Tests: every countdown runs factor times its length (1 by default).
	static void setCountdownScale(double factor);

	// kind: "information", "question", "warning" or "critical".
	static Button show(const QString &kind, QWidget *parent, const QString &title, const QString &message,
			   Buttons buttons, Button defaultButton, const std::optional<int> &timeoutMs,
			   const QVariantMap &properties);

private:
	void startTimeout();
	void stopTimeout();
	void onTimeout();
	void updateCountdownLabel();
	void placeChoices();

	void init(AlertIcon icon, const QString &title, const QString &message, const QString &detail,
		  Button defaultButton, const QVariantMap &properties);

	AlertIcon m_icon = IconNone;
	ButtonMap m_labels;
	Buttons m_buttons;
	Button m_default = QDialogButtonBox::NoButton;
	Button m_pressed = QDialogButtonBox::NoButton;
	std::optional<int> m_timeoutMs;
	QVariantMap m_properties;
	// Owned by the view, so no time-out outlives it or its answer.
	QTimer *m_timeoutTimer = nullptr;
	bool m_timedOut = false;
	// The countdown form: the default button counts the seconds down.
	bool m_showsCountdown = false;
	QTimer *m_countdownTick = nullptr;
	QString m_defaultLabel;
	QStringList m_choices;
	int m_choice = -1;
	QButtonGroup *m_choiceGroup = nullptr;
	std::function<void()> m_link;
};
