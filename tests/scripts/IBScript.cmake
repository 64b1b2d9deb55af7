# Tests of the script executor: the splitter alone, and scripts run on embedded Firebird databases.
vadoveru_test(test_IBScriptParser SOURCES test_IBScriptParser.cpp LIBS vadoveru_ibscript)
vadoveru_test(test_IBScript SOURCES test_IBScript.cpp LIBS vadoveru_ibscript)
