#pragma once

#include <QFrame>

class QLabel;
class QPushButton;

// The caption of a frameless top-level view: title, help, minimise,
// maximise/restore and close. Style sheets address its parts by object name.
class VTOTitleBar : public QFrame {
	Q_OBJECT

public:
	explicit VTOTitleBar(QWidget *parent = nullptr);
	~VTOTitleBar() override;

	void setTitle(const QString &title);
	QString title() const;
	// The title's area, which a view may fill with a form of its own.
	QLabel *titleLabel() const { return m_title; }
	// A width of its own for the title; 0 or less: it fills the bar.
	void setTitleWidth(int width);
	QPushButton *helpButton() const { return m_help; }
	QPushButton *minButton() const { return m_min; }
	QPushButton *maxResButton() const { return m_maxRes; }
	QPushButton *closeButton() const { return m_close; }

signals:
	void helpClicked();
	void minClicked();
	void maxResClicked();
	void closeClicked();

protected:
	void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
	QLabel *m_title = nullptr;
	QPushButton *m_help = nullptr;
	QPushButton *m_min = nullptr;
	QPushButton *m_maxRes = nullptr;
	QPushButton *m_close = nullptr;
};
