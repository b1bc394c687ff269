# Bash completion for kvmath. The commands, each command's options and the
# values an option takes (shown as --NAME={a,b,c}) are read from kvmath's own
# --help, which the option parser's table writes, so the completion follows
# every change of options.
_kvmath()
{
    local program=${COMP_WORDS[0]} cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}
    if [[ $COMP_CWORD -eq 1 ]]; then
        local commands
        commands=$("$program" --help 2>/dev/null | sed -n '/^Commands:$/,/^$/s/^  \([a-z]*\) .*/\1/p')
        COMPREPLY=($(compgen -W "$commands --help --version" -- "$cur"))
        return
    fi
    # Bash splits --opt=value at the "=": the option is the word before it.
    local option=$prev
    if [[ $cur == = ]]; then
        cur=
    elif [[ $prev == = && $COMP_CWORD -ge 3 ]]; then
        option=${COMP_WORDS[COMP_CWORD-2]}
    else
        option=
        [[ $prev == --* ]] && option=$prev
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
    case $option in
        --size | --threads | --digits | --set | --[A-Z]*) return ;;
    esac
    compopt -o filenames 2>/dev/null
    COMPREPLY=($(compgen -f -- "$cur"))
}
complete -F _kvmath kvmath
