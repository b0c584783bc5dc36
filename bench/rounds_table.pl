#!/usr/bin/env perl
# Reads the JSON that hyperfine exports for commands run in alternating rounds (a parameter
# "round" with one run per command and round, round 0 being the warm-up) and prints the
# median time of each command and, for chosen pairs, the median of the run-by-run time
# ratios: pairing the runs of one round cancels much of the drift that a busy machine adds
# to all commands alike.
#
# usage: rounds_table.pl --json FILE --facts FILE --title TEXT
#            --command KEY=BYTES=LABEL ... [--rows KEY,... --columns KEY,...]
#
# Commands are given in the order in which they were handed to hyperfine. Every median
# and ratio is also appended to the facts file as "median:KEY SECONDS" and
# "ratio:ROW/COLUMN VALUE".
use strict;
use warnings;
use Getopt::Long;
use JSON::PP;

my ($json_file, $facts_file, $title, @command_specs, $rows, $columns);
GetOptions(
    'json=s'    => \$json_file,
    'facts=s'   => \$facts_file,
    'title=s'   => \$title,
    'command=s' => \@command_specs,
    'rows=s'    => \$rows,
    'columns=s' => \$columns,
) && $json_file && $facts_file && defined $title && @command_specs
  or die "usage: rounds_table.pl --json FILE --facts FILE --title TEXT --command KEY=BYTES=LABEL ...\n";

my @commands = map {
    my ($key, $bytes, $label) = split /=/, $_, 3;
    die "bad --command $_\n" unless defined $label;
    { key => $key, bytes => $bytes, label => $label, times => [] }
} @command_specs;
my %by_key = map { $_->{key} => $_ } @commands;

sub median {
    my @sorted = sort { $a <=> $b } @_;
    my $middle = int(@sorted / 2);
    return @sorted % 2 ? $sorted[$middle] : ($sorted[$middle - 1] + $sorted[$middle]) / 2;
}

sub read_results {
    open my $in, '<', $json_file or die "cannot read $json_file: $!\n";
    local $/;
    my $results = decode_json(<$in>)->{results};
    die "expected a multiple of " . @commands . " results in $json_file\n"
      if !@$results || @$results % @commands;
    return $results;
}

# hyperfine runs the rounds one after the other and, within a round, the commands in the
# order given; each result holds the one run of one command in one round.
sub collect_times {
    my $results = read_results();
    for my $index (0 .. $#$results) {
        my $result = $results->[$index];
        my $command = $commands[$index % @commands];
        my @times = @{ $result->{times} };
        die "expected one run per round, found " . @times . "\n" unless @times == 1;
        push @{ $command->{times} }, $times[0] if $result->{parameters}{round} > 0;
    }
    die "no timed rounds after the warm-up\n" unless @{ $commands[0]{times} };
}

sub print_medians {
    my ($facts) = @_;
    my $rounds = @{ $commands[0]{times} };
    printf "%s\n(%d alternating rounds after 1 warm-up round, one run of each command per round)\n",
      $title, $rounds;
    printf "  %-34s %10s %10s %10s %10s\n", 'command', 'median s', 'min s', 'max s', 'MB/s';
    for my $command (@commands) {
        my @times = sort { $a <=> $b } @{ $command->{times} };
        my $median = median(@times);
        printf "  %-34s %10.3f %10.3f %10.3f %10.1f\n", $command->{label}, $median, $times[0],
          $times[-1], $command->{bytes} / $median / 1e6;
        print $facts "median:$command->{key} $median\n";
    }
}

sub lookup {
    my ($key) = @_;
    return $by_key{$key} // die "unknown command key $key\n";
}

sub pair_ratio {
    my ($row, $column) = @_;
    my @row_times = @{ $row->{times} };
    my @column_times = @{ $column->{times} };
    return median(map { $row_times[$_] / $column_times[$_] } 0 .. $#row_times);
}

sub print_ratios {
    my ($facts) = @_;
    return unless $rows && $columns;
    my @row_commands = map { lookup($_) } split /,/, $rows;
    my @column_commands = map { lookup($_) } split /,/, $columns;
    my @widths = map { length($_->{label}) > 10 ? length($_->{label}) : 10 } @column_commands;
    print "  time ratio, run by run (median over the rounds of row time / column time):\n";
    printf "  %-34s", '';
    printf " %*s", $widths[$_], $column_commands[$_]{label} for 0 .. $#column_commands;
    print "\n";
    for my $row (@row_commands) {
        printf "  %-34s", $row->{label};
        for my $index (0 .. $#column_commands) {
            my $column = $column_commands[$index];
            my $ratio = pair_ratio($row, $column);
            printf " %*.3f", $widths[$index], $ratio;
            print $facts "ratio:$row->{key}/$column->{key} $ratio\n";
        }
        print "\n";
    }
}

collect_times();
open my $facts, '>>', $facts_file or die "cannot append to $facts_file: $!\n";
print_medians($facts);
print_ratios($facts);
print "\n";
close $facts or die "cannot write $facts_file: $!\n";
