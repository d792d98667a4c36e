#pragma once
// Files that hold tokens, cookies or keys: readable by their owner only,
// replaced whole, and their content never reaches a log.

#include <QByteArray>
#include <QString>

// Replaces path with data through a temporary file beside it and a rename,
// so that a reader sees the old content or the new, never a mix. The file
// ends 0600 and its folder 0700 (missing folders are made 0700). False when
// any step fails; the old file is then left as it was.
bool vto_write_secret_file(const QString &path, const QByteArray &data);

enum class vto_private_read_t {
	ok,
	missing,
	unreadable,
	not_a_file,
	other_owner,
	wrong_mode,
};

// Reads a file another program left for us, but only when it is a regular
// file owned by this process's user with mode 0600: anything else may have
// been planted or read by someone else. out is empty unless the result is ok.
vto_private_read_t vto_read_private_file(const QString &path, QByteArray &out);
// Why a read was refused, for the log ("belongs to another user", ...).
const char *vto_private_read_reason(vto_private_read_t result);
