#pragma once
// The share window of one channel's broadcast: its page, its link to copy,
// and the links that share it elsewhere.

#include <libwidgetkit/VTODialogView.h>

#include <QFrame>
#include <QVariantMap>

class QLabel;
class QPushButton;
class ComplexHeaderIcon;

// A frame whose style sheet can follow a "checked" state.
class CheckedFrame : public QFrame {
	Q_OBJECT
	Q_PROPERTY(bool checked READ isChecked WRITE setChecked)
public:
	explicit CheckedFrame(QWidget *parent = nullptr) : QFrame(parent) {}
	bool isChecked() const { return m_checked; }
public slots:
	void setChecked(bool checked);

private:
	bool m_checked = false;
};

class VTOShareSourceItem : public VTODialogView {
	Q_OBJECT
public:
	explicit VTOShareSourceItem(QWidget *parent = nullptr);

	void initInfo(const QVariantMap &record);

signals:
	void UrlCopied();

public slots:
	void onCopyPressed();
	void openUrl();
	void on_CloseBtn_clicked();

protected:
	bool eventFilter(QObject *watched, QEvent *event) override;

private:
	void setupForm();

	QVariantMap m_record;
	QPushButton *m_closeButton = nullptr;
	QLabel *m_titleLabel = nullptr;
	ComplexHeaderIcon *m_userIcon = nullptr;
	QLabel *m_nameLabel = nullptr;
	QPushButton *m_gotoButton = nullptr;
	CheckedFrame *m_urlFrame = nullptr;
	QPushButton *m_urlButton = nullptr;
	QPushButton *m_copyButton = nullptr;
	QPushButton *m_facebookButton = nullptr;
	QPushButton *m_twitterButton = nullptr;
};
