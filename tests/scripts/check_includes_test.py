#!/usr/bin/env python3
"""The include check passes on the tree and refuses each planted include of
tests/fixtures/include_layers, read against the tree's own CMake files."""
import os
import subprocess
import sys
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
CHECK = os.path.join(ROOT, "scripts", "check_includes.py")
FIXTURE = os.path.join(ROOT, "tests", "fixtures", "include_layers")


def run(*args):
    return subprocess.run([sys.executable, CHECK, ROOT, *args], capture_output=True, text=True)


class IncludeCheckTest(unittest.TestCase):
    def test_the_tree_passes(self):
        result = run()
        self.assertEqual(result.returncode, 0, result.stdout)

    def test_each_planted_include_is_refused(self):
        result = run("--sources", FIXTURE)
        self.assertEqual(result.returncode, 1)
        refused = [
            "src/store/sql/sql_message_store.cpp:2: includes src/mail/imap/imap_session.h of fenro_mail",
            "src/store/sql/sql_message_store.cpp:3: includes src/mail/gmail/gmail_api.h of fenro_mail",
            "src/store/sql/sql_message_store.cpp:4: includes src/mime/mime_message_parser.h of fenro_mime",
            "src/core/db/app_database.cpp:2: includes src/net/bearer_json_client.h of fenro_net",
            "fuzz/html_sanitizer_fuzz.cpp:2: includes src/store/records/stored_message.h of fenro_store",
            "cli/search_command.cpp:2: includes src/mail/imap/imap_session.h of fenro_mail",
            "folders include each other round a cycle: src/store/contracts, src/store/records",
        ]
        for line in refused:
            with self.subTest(line=line):
                self.assertIn(line, result.stdout)
        self.assertIn(f"check_includes: {len(refused)} wrong include(s)", result.stdout)


if __name__ == "__main__":
    unittest.main()
