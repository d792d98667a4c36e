#pragma once
// The contact-us dialog: a reply address, a question type, the question and
// up to four attachments, sent with a diagnostics file (userInfo.txt) in one
// request that the dialog waits for.

#include "common/VTOLoadingEvent.h"

#include <libwidgetkit/VTODialogView.h>

#include <QFileInfo>
#include <QFrame>
#include <QList>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QLabel;
class QListWidget;
class QHBoxLayout;
class QScrollBar;
class QTemporaryDir;
class VTOLineEdit;
class VTORadioButtonGroup;
class VTOTextEdit;

// The flat attach button; "status" (normal, hover, clicked, disable) picks its looks.
class VTOFileButton : public QPushButton {
	Q_OBJECT

public:
	explicit VTOFileButton(QWidget *parent = nullptr);
	~VTOFileButton() override;

	void setEnabledState(bool enabled);
	bool enabledState() const { return m_enabledState; }
	// The icon and title it holds, not a push button's own (empty) text.
	QSize sizeHint() const override;
	QSize minimumSizeHint() const override;

protected:
	void enterEvent(QEnterEvent *event) override;
	void leaveEvent(QEvent *event) override;
	void mousePressEvent(QMouseEvent *event) override;
	void mouseReleaseEvent(QMouseEvent *event) override;

private:
	void setStatus(const char *status);

	bool m_enabledState = true;
	QLabel *m_icon = nullptr;
	QLabel *m_title = nullptr;
};

// One chip of an attached file, with its delete icon.
class VTOFileItemView : public QFrame {
	Q_OBJECT

public:
	// The 38 pixels of gaps and icon beside the name.
	static constexpr int k_fixed_width = 38;
	static constexpr int k_name_width = 311;

	VTOFileItemView(int index, const QString &fileName, QWidget *parent = nullptr);
	~VTOFileItemView() override;

	int index() const { return m_index; }

signals:
	void deleteItem(int index);

private slots:
	void on_deleteIcon_clicked();

protected:
	void enterEvent(QEnterEvent *event) override;
	void leaveEvent(QEvent *event) override;

private:
	void setStatus(const char *status);

	int m_index = 0;
	QLabel *m_name = nullptr;
	QPushButton *m_delete = nullptr;
};

class VTOContactView : public VTODialogView {
	Q_OBJECT

public:
	static constexpr int k_max_files = 4;
	static constexpr qint64 k_max_file_size = 10 * 1024 * 1024;
	static constexpr qint64 k_max_total_size = 20 * 1024 * 1024;
	static constexpr int k_max_question = 5000;

	// Stands in for the system's open-files dialog (tests): the parent, the
	// starting folder and the filter; the paths picked.
	using FilePicker = std::function<QStringList(QWidget *parent, const QString &folder, const QString &filter)>;
	static void setFilePicker(FilePicker picker);

	// message prefills the question, greyed and kept; additionalMessage is
	// the caller's note that goes with it (not shown).
	VTOContactView(const QString &message, const QString &additionalMessage, QWidget *parent = nullptr);
	~VTOContactView() override;

	// The question as the dialog holds it (the prefilled message included).
	QString question() const;
	QString additionalMessage() const { return m_additional; }
	QList<QFileInfo> attachments() const { return m_attachments; }
	bool isEmailValid() const;
	static bool isEmailValid(const QString &email);

	// Writes userInfo.txt in a private folder of its own and returns its
	// absolute path (empty when it cannot be written); the folder goes with
	// the next write, the end of a send, or the dialog.
	QString writeUserInfoFile();
	// The diagnostics text userInfo.txt holds.
	static QString userInfoText();

protected:
	bool eventFilter(QObject *watched, QEvent *event) override;
	void closeEvent(QCloseEvent *event) override;

private slots:
	void on_fileButton_clicked();
	void on_sendButton_clicked();
	void on_cancelButton_clicked();
	void on_textEdit_textChanged();
	void on_emailLineEdit_editingFinished();
	void on_emailLineEdit_textChanged(const QString &text);

private:
	void buildForm();
	void initEmailEdit();
	void initConnections();
	void setQuestionPrefix(const QString &message);
	void updateSendButtonState();
	void updateFileList();
	void onDeleteFile(int index);
	void showLoading(QWidget *widget);
	void hideLoading();
	bool isTotalSizeAllowed(const QStringList &picked) const;
	// 0 accepted, 1 a type not taken, 2 too large.
	int checkFile(const QFileInfo &file);
	bool isSupportedFileType(const QFileInfo &file) const;
	void storeEmail();

	QString m_additional;
	QList<QFileInfo> m_attachments;
	VTOLoadingEvent m_loadingEvent;
	QWidget *m_loadingOverlay = nullptr;
	QPointer<QWidget> m_overlayParent;
	QString m_lastFolder;
	QString m_questionPrefix;
	QString m_prefillMessage;
	QPointer<QScrollBar> m_watchedScrollBar;
	VTORadioButtonGroup *m_typeGroup = nullptr;
	std::unique_ptr<QTemporaryDir> m_userInfoDir;
	bool m_sending = false;

	QLabel *m_identification = nullptr;
	VTOLineEdit *m_email = nullptr;
	QLabel *m_emailTip = nullptr;
	VTOFileButton *m_fileButton = nullptr;
	VTOTextEdit *m_text = nullptr;
	QHBoxLayout *m_textLayout = nullptr;
	QListWidget *m_tagList = nullptr;
	QLabel *m_tagPlaceholder = nullptr;
	QLabel *m_tip = nullptr;
	QPushButton *m_send = nullptr;
	QPushButton *m_cancel = nullptr;
};
