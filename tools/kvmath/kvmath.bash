# Bash completion for kvmath. The commands, each command's options, the values
# an option takes (shown as --NAME={a,b,c}), the help topics and the variables
# are read from kvmath's own help, which the command table and the language
# reference write, so the completion follows every change of them.
_kvmath()
{
    local program=${COMP_WORDS[0]} cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}
    local commands
    commands=$("$program" --help 2>/dev/null | sed -n '/^Commands:$/,/^$/s/^  \([a-z]*\) .*/\1/p')
    if [[ $COMP_CWORD -eq 1 ]]; then
        COMPREPLY=($(compgen -W "$commands --help --version" -- "$cur"))
        return
    fi
    # Bash splits --opt=value at the "=": the option is the word before it.
    local option=
    if [[ $cur == = ]]; then
        cur= option=$prev
    elif [[ $prev == = && $COMP_CWORD -ge 3 ]]; then
        option=${COMP_WORDS[COMP_CWORD-2]}
    elif [[ $prev == --* ]]; then
        option=$prev
    fi
    if [[ $option == --set ]]; then
        # The variables kvmath binds, from the language reference's table of them.
        local names
        names=$("$program" help language 2>/dev/null | sed -n '/^## Variables/,/^## /s/^| `` \([A-Za-z_]*\) `` |.*/\1=/p')
        COMPREPLY=($(compgen -W "$names" -- "$cur"))
        compopt -o nospace 2>/dev/null
        return
    fi
    if [[ -n $option ]]; then
        local choices
        choices=$("$program" "${COMP_WORDS[1]}" --help 2>/dev/null |
            sed -n "s/^ .*${option}[A-Za-z_-]*={\([^}]*\)}.*/\1/p" | tr ',' ' ')
        if [[ -n $choices ]]; then
            COMPREPLY=($(compgen -W "$choices" -- "$cur"))
            return
        fi
    fi
    if [[ $cur == -* ]]; then
        local options
        options=$("$program" "${COMP_WORDS[1]}" --help 2>/dev/null | sed -n 's/^  \(-., \|    \)\(--[A-Za-z_-]*=\?\).*/\2/p' | sort -u)
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
        [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} == *= ]] && compopt -o nospace 2>/dev/null
        return
    fi
    if [[ ${COMP_WORDS[1]} == help && $COMP_CWORD -eq 2 ]]; then
        # The topics: the quoted words of help's own help, and the commands.
        local topics
        topics=$("$program" help --help 2>/dev/null | grep -o '"[a-z]*"' | tr -d '"')
        COMPREPLY=($(compgen -W "$topics $commands" -- "$cur"))
        return
    fi
    # An option's value that help names other than FILE (N, WxH, TEXT, ...)
    # has nothing to complete; a short option (-e) is found by its letter.
    local value=
    if [[ -n $option ]]; then
        value=$("$program" "${COMP_WORDS[1]}" --help 2>/dev/null |
            sed -n "s/^  \(-., \|    \)${option}[A-Za-z_-]*=\([^ ]*\).*/\2/p")
    elif [[ $prev == -? ]]; then
        value=$("$program" "${COMP_WORDS[1]}" --help 2>/dev/null | sed -n "s/^  ${prev}, --[A-Za-z_-]*=\([^ ]*\).*/\1/p")
    fi
    [[ -n $value && $value != FILE ]] && return
    compopt -o filenames 2>/dev/null
    COMPREPLY=($(compgen -f -- "$cur"))
}
complete -F _kvmath kvmath
