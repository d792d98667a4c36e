// The VST checker as its caller sees it: the exit code for each way its
// options and the scanner module can be, and whether the scanner was loaded.

#include <harness/test-env.h>

#include <QFile>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <vector>

namespace {

// What one run of the checker left behind. The defaults stand for a run that could not be judged.
struct Outcome {
	// Stays -1 when the program could not be started or was ended by a signal. A real exit code is
	// 0 to 255, so the two cannot be mixed up.
	int exitCode = -1;
	// Lines the scanner wrote, in order. Empty when it was not loaded, since nothing else creates
	// the mark file.
	QStringList marks;
	QByteArray output; // stdout and stderr
};

// Raw bytes: a caller may hand over arguments that are not UTF-8.
Outcome probe(const QList<QByteArray> &arguments)
{
	// A new folder for each run, so marks of one case cannot be counted in the next.
	const QString folder = vto::test::makeTempDir("vst-probe");
	const QByteArray mark = (folder + "/mark.txt").toUtf8();
	const QByteArray output = (folder + "/output.txt").toUtf8();
	const QByteArray program = vto::test::buildPath(VST_PROBE_PATH).toUtf8();
	// Holds pointers into the byte arrays, which therefore have to stay alive and unchanged until
	// the spawn. The casts only satisfy the signature.
	std::vector<char *> argv{const_cast<char *>(program.constData())};
	for (const QByteArray &argument : arguments)
		argv.push_back(const_cast<char *>(argument.constData()));
	argv.push_back(nullptr);
	const QByteArray markVariable = "VST_PROBE_MARK=" + mark;
	std::vector<char *> envp;
	// The child gets the test's whole environment plus the mark variable, as passing an own list
	// replaces the inherited one.
	for (char **variable = environ; *variable; ++variable)
		envp.push_back(*variable);
	envp.push_back(const_cast<char *>(markVariable.constData()));
	envp.push_back(nullptr);
	Outcome outcome;
	pid_t pid = 0;
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_addopen(&actions, 1, output.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
	// Must come after the open: it copies descriptor 1 as it is at that moment, so errors land in
	// the same file as the normal output.
	posix_spawn_file_actions_adddup2(&actions, 1, 2);
	// Returns the error number itself and takes the path as given, without a search through PATH.
	const int spawned = posix_spawn(&pid, program.constData(), &actions, nullptr, argv.data(), envp.data());
	posix_spawn_file_actions_destroy(&actions);
	if (spawned != 0)
		return outcome;
	int status = 0;
	if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
		return outcome;
	outcome.exitCode = WEXITSTATUS(status);
	outcome.output = vto::test::readFile(QString::fromUtf8(output));
	QFile file(QString::fromUtf8(mark));
	// A missing file is a normal result, not an error: the marks stay empty.
	if (file.open(QIODevice::ReadOnly))
		outcome.marks = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
	return outcome;
}

TEST(VstProbe, ExitCodesForTheOptionsAndTheScannerModule)
{
	const QByteArray scanner = "--vst-module-path=" + vto::test::buildPath(VST_SCANNER_PATH).toUtf8();
	const QByteArray noExport = "--vst-module-path=" + vto::test::buildPath(VST_NO_EXPORT_PATH).toUtf8();
	// The exit code alone is ambiguous, since 0 is also a scanner's result, so the marks tell
	// whether it ran. The scanner returns the digits ending the path: synth-300 gives 300, of
	// which the exit status keeps 300 - 256 = 44.
	const struct {
		const char *name;
		QList<QByteArray> arguments;
		int exitCode;
		QStringList marks;
	} cases[] = {
		{"no option", {}, 0, {}},
		{"only the plug-in", {"--vst-path=/plugins/synth-5"}, 0, {}},
		{"only the scanner", {scanner}, 0, {}},
		{"an option in capitals is missing", {"--VST-PATH=/plugins/synth-5", scanner}, 0, {}},
		{"a plug-in path that is not UTF-8", {QByteArray("--vst-path=/plugins/\xff-5"), scanner}, 0, {}},
		{"a scanner that does not exist",
		 {"--vst-path=/plugins/synth-5", "--vst-module-path=/nowhere/scanner.so"},
		 116,
		 {}},
		{"a scanner without the export", {"--vst-path=/plugins/synth-5", noExport}, 117, {}},
		{"the scanner's result",
		 {"--vst-path=/plugins/synth-5", scanner},
		 5,
		 {"loaded", "scanned /plugins/synth-5"}},
		{"a result above 255 keeps its low byte",
		 {scanner, "--vst-path=/plugins/synth-300"},
		 44,
		 {"loaded", "scanned /plugins/synth-300"}},
		{"of two plug-ins the first counts",
		 {"--vst-path=/plugins/a-7", "--vst-path=/plugins/b-9", scanner},
		 7,
		 {"loaded", "scanned /plugins/a-7"}},
		{"an empty plug-in path reaches the scanner", {"--vst-path=", scanner}, 0, {"loaded", "scanned "}},
		{"other arguments are passed by",
		 {"--verbose", "--vst-path=/plugins/fx-12", "x", scanner},
		 12,
		 {"loaded", "scanned /plugins/fx-12"}},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		const Outcome outcome = probe(c.arguments);
		EXPECT_EQ(outcome.exitCode, c.exitCode);
		EXPECT_EQ(outcome.marks, c.marks);
		EXPECT_EQ(outcome.output, QByteArray()) << "the exit code is the only answer";
	}
}

} // namespace
