# The public headers' comments, as Doxygen reads them: a comment line at the
# start of a line documents what follows it, one after a declaration on the
# same line documents that declaration, and a comment followed by //@{
# documents each declaration up to //@} alike.
s#^([[:space:]]*)//( |$)#\1///\2#
s#^([[:space:]]*)//@([{}])#\1///@\2#
s#([^/:}[:space:]][[:space:]]+)// #\1///< #
